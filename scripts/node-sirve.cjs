'use strict';
// node node-sirve.cjs package-lock.json [VERSION]: exits 0 when this Node (or that version)
// satisfies every "engines.node" range of the lock's packages; otherwise 1, printing each range
// it misses with a package that asks for it. It reads the range forms npm writes (1.2.3, 1.2,
// 1, x, ^ ~ >= > <= < =, spaces for "and", || for "or", "a - b"); a range it cannot read
// counts as missed, so an odd lock leads to a Node of the project's own rather than to a build
// on a doubtful one. Written for old Nodes too: it runs on whatever node the machine has.
const fs = require('fs');

// [major, minor, patch] with null for each part left out or written as x or *.
function partes(texto) {
  const parte = '(\\d+|[xX*])';
  const m = new RegExp('^v?' + parte + '?(?:\\.' + parte + ')?(?:\\.' + parte + ')?(?:[-+][0-9A-Za-z.-]*)?$')
    .exec(texto);
  if (!m) return null;
  const n = (s) => (s === undefined || /[xX*]/.test(s) ? null : Number(s));
  const p = [n(m[1]), n(m[2]), n(m[3])];
  // A part after a missing one means nothing ("x.2").
  for (let i = 1; i < 3; i++) if (p[i - 1] === null) p[i] = null;
  return p;
}
const dados = (p) => p.filter((x) => x !== null).length;
const desde = (p) => p.map((x) => (x === null ? 0 : x));
// The first version past everything a partial version names ("1.2" -> 1.3.0).
function tras(p) {
  const k = dados(p);
  if (k === 1) return [p[0] + 1, 0, 0];
  if (k === 2) return [p[0], p[1] + 1, 0];
  return null;
}
function comparar(a, b) {
  for (let i = 0; i < 3; i++) if (a[i] !== b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}
const cumple = {
  '>=': (v, p) => comparar(v, p) >= 0,
  '>': (v, p) => comparar(v, p) > 0,
  '<': (v, p) => comparar(v, p) < 0,
  '<=': (v, p) => comparar(v, p) <= 0,
};

// The comparators, as [operator, version] pairs, that one written comparator stands for.
function limites(operador, p) {
  const k = dados(p);
  const arriba = tras(p);
  switch (operador) {
    case '':
    case '=':
      if (k === 3) return [['>=', p], ['<=', p]];
      return k === 0 ? [] : [['>=', desde(p)], ['<', arriba]];
    case '>=':
      return [['>=', desde(p)]];
    case '>':
      if (k === 3) return [['>', p]];
      return k === 0 ? [['<', [0, 0, 0]]] : [['>=', arriba]];
    case '<':
      return [['<', desde(p)]];
    case '<=':
      if (k === 3) return [['<=', p]];
      return k === 0 ? [] : [['<', arriba]];
    case '~':
    case '~>':
      if (k === 0) return [];
      return [['>=', desde(p)], ['<', k === 1 ? [p[0] + 1, 0, 0] : [p[0], p[1] + 1, 0]]];
    case '^': {
      if (k === 0) return [];
      let techo;
      if (p[0] > 0 || k === 1) techo = [p[0] + 1, 0, 0];
      else if (p[1] > 0 || k === 2) techo = [0, p[1] + 1, 0];
      else techo = [0, 0, p[2] + 1];
      return [['>=', desde(p)], ['<', techo]];
    }
  }
  return null;
}

// Whether version v (three numbers) is in the range; null when the range cannot be read.
function dentro(v, rango) {
  let leido = true;
  const alguna = rango.split('||').some((alternativa) => {
    const fichas = alternativa.trim().replace(/([<>=~^]+)\s+/g, '$1').split(/\s+/).filter(Boolean);
    let pares = [];
    if (fichas.length === 3 && fichas[1] === '-') {
      const a = partes(fichas[0]);
      const b = partes(fichas[2]);
      if (!a || !b) return (leido = false);
      const techo = dados(b) === 3 ? [['<=', b]] : dados(b) ? [['<', tras(b)]] : [];
      pares = [['>=', desde(a)]].concat(techo);
    } else {
      for (const ficha of fichas) {
        const m = /^(<=|>=|<|>|=|~>|~|\^)?(.*)$/.exec(ficha);
        const p = partes(m[2]);
        const l = p && limites(m[1] || '', p);
        if (!l) return (leido = false);
        pares = pares.concat(l);
      }
    }
    return pares.every((par) => cumple[par[0]](v, par[1]));
  });
  return leido || alguna ? alguna : null;
}

const version = (process.argv[3] || process.versions.node).replace(/^v/, '').split('.').map(Number);
const lock = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const vistos = {};
for (const nombre of Object.keys(lock.packages || {})) {
  const motores = lock.packages[nombre].engines;
  const rango = motores && typeof motores === 'object' ? motores.node : undefined;
  if (typeof rango !== 'string' || rango in vistos) continue;
  vistos[rango] = true;
  if (dentro(version, rango) !== true) {
    console.log(rango + ' (' + nombre.replace(/^.*node_modules\//, '') + ')');
    process.exitCode = 1;
  }
}
