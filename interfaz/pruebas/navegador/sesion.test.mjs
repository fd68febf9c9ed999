// The sign-in, lock and session screens in Chromium, against the stand-in page object.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  AJUSTES,
  CAPTURAS,
  detenerReloj,
  ES,
  llamadasDe,
  prepararNavegador,
  respuestas,
} from './entorno.mjs';

const entorno = prepararNavegador();
/** The waits before each automatic retry of the session and the product list. */
const ESPERAS_DE_REINTENTO_MS = [2000, 4000, 8000, 16000, 30000];

const ANA = { email: 'ana.ruiz@quenlora.example', nombre: 'Ana Ruiz' };
const NO_DISPONIBLE = { $rechazo: { kind: 'interno', message: 'orden no disponible todavía' } };
const TEXTOS_DE_VUELTA = {
  titulo: ES.login.vuelta.titulo,
  cuerpo: ES.login.vuelta.cuerpo,
  error: ES.login.vuelta.error,
};
const SALUDO = new RegExp(
  `^(${Object.values(ES.panel.saludo)
    .map((s) => s.replace('{{nombre}}', 'Ana'))
    .join('|')})$`,
);

/** Nobody signed in; the workspace commands answer as they do today, with their refusal. */
function sinSesion(cambios = {}) {
  return respuestas({
    sesion_actual: null,
    aviso_de_sesion: null,
    cerrar_producto: null,
    catalogo_publico: NO_DISPONIBLE,
    soluciones_publicas: NO_DISPONIBLE,
    productos_de_la_persona: NO_DISPONIBLE,
    ...cambios,
  });
}

const cambiarRespuestas = (pagina, cambios) =>
  pagina.evaluate((c) => Object.assign(window.__respuestas, c), cambios);
const soltar = (pagina, clave, respuesta) =>
  pagina.evaluate(([c, r]) => window.__soltar(c, r), [clave, respuesta]);
const escuchando = (pagina, evento) =>
  pagina.waitForFunction(
    (e) =>
      window.__llamadas.some((l) => l.clave === 'plugin:event|listen' && l.argumentos.evento === e),
    evento,
  );
/** The entrance animations last under a second. */
const quieta = (pagina) =>
  pagina.evaluate(() => document.fonts.ready).then(() => pagina.waitForTimeout(1200));

describe('bienvenida', () => {
  for (const tema of ['claro', 'oscuro']) {
    it(`sin sesión: de la espera a la bienvenida sin mensaje, cerrando los productos una vez (${tema})`, async () => {
      const { pagina, avisos } = await entorno.abrir(
        '/',
        sinSesion({ sesion_actual: { $pendiente: true }, ajustes_leer: { ...AJUSTES, tema } }),
      );
      await pagina.getByRole('status', { name: ES.login.cargando }).waitFor();
      await soltar(pagina, 'sesion_actual', null);
      await pagina.getByRole('heading', { name: ES.bienvenida.titulo }).waitFor();
      for (const texto of [
        ES.bienvenida.subtitulo,
        ES.login.otraCuenta,
        ES.escaparate.titulo,
        ES.bienvenida.pie,
      ]) {
        assert.ok(await pagina.getByText(texto, { exact: true }).isVisible(), texto);
      }
      assert.equal(await pagina.getByRole('alert').count(), 0);
      const logo = tema === 'claro' ? '/marca/logo-quenlora.png' : '/marca/logo-quenlora-white.png';
      assert.ok(await pagina.locator(`main img[src="${logo}"]`).isVisible());
      await quieta(pagina);
      assert.deepEqual(await llamadasDe(pagina, 'cerrar_producto'), [{}]);
      await pagina.screenshot({ path: `${CAPTURAS}bienvenida-${tema}.png` });
      assert.deepEqual(avisos, []);
      await pagina.close();
    });
  }

  it('entrar: login_quenlora con sus textos, la espera con cancelar, y su respuesta lleva al panel', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/',
      sinSesion({ login_quenlora: { $pendiente: true } }),
      { reloj: true },
    );
    await pagina.getByRole('button', { name: ES.home.signIn }).click();
    const esperando = pagina.getByRole('button', { name: ES.login.esperando });
    await esperando.waitFor();
    assert.ok(await esperando.isDisabled());
    assert.ok(
      await pagina.getByRole('button', { name: ES.login.cancelar, exact: true }).isVisible(),
    );
    assert.deepEqual(await llamadasDe(pagina, 'login_quenlora'), [
      { textos: TEXTOS_DE_VUELTA, otraCuenta: false },
    ]);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bienvenida-esperando.png` });

    // The refused list is asked for again by itself after a wait on the page's clock; stopped,
    // only the button asks for it here.
    await detenerReloj(pagina);
    await soltar(pagina, 'login_quenlora', ANA);
    await pagina.getByRole('heading', { name: SALUDO }).waitFor();
    // The product list is not there yet (the workspace answers with its refusal): the panel
    // offers a retry instead of failing.
    await pagina.getByText(ES.home.erroresProductos).waitFor();
    await pagina.getByRole('button', { name: ES.home.reintentar }).click();
    await pagina.waitForFunction(
      () => window.__llamadas.filter((l) => l.clave === 'productos_de_la_persona').length === 2,
    );
    await pagina.getByRole('button', { name: ES.home.reintentar }).waitFor();
    // The panel's entrance runs on animation frames, which the stopped clock holds back; a
    // second lets them end and stays short of the list's next automatic question.
    await pagina.clock.runFor(1000);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}inicio-sin-lista.png` });
    assert.equal((await llamadasDe(pagina, 'productos_de_la_persona')).length, 2);
    await pagina.clock.resume();
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('el escaparate abre la ficha de la etiqueta elegida en la nube y Escape la cierra', async () => {
    const { pagina } = await entorno.abrir('/', sinSesion());
    // The tags float for ever; with reduced motion they stand still and can be clicked.
    await pagina.emulateMedia({ reducedMotion: 'reduce' });
    const fichar = pagina.getByRole('list', { name: ES.escaparate.nube }).getByRole('button', {
      name: ES.escaparate.etiquetas.fichaje.fichar,
    });
    await fichar.click();
    const pie = `${ES.escaparate.etiquetas.fichaje.fichar} · ${ES.escaparate.detalle.fichaje.fichar}`;
    await pagina.getByText(pie).waitFor();
    await pagina.getByText(ES.escaparate.lineas.fichaje).waitFor();
    const pastilla = pagina.getByRole('button', { name: ES.producto.nombre.fichaje, exact: true });
    assert.equal(await pastilla.getAttribute('aria-pressed'), 'true');
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bienvenida-escaparate.png` });
    await pagina.keyboard.press('Escape');
    await pagina.getByText(ES.escaparate.lineas.fichaje).waitFor({ state: 'detached' });
    await pagina.getByText(ES.escaparate.ayuda).waitFor();
    await pagina.close();
  });
});

describe('avisos de sesión', () => {
  const casos = [
    ['caducada', '', ES.login.errores.caducada],
    ['reentrada', 'Facturación', ES.login.errores.reentrada.replace('{{nombre}}', 'Facturación')],
  ];
  for (const [motivo, nombre, texto] of casos) {
    it(`"sesion-caducada" con el aviso "${motivo}" vuelve a la bienvenida con su mensaje`, async () => {
      const { pagina, avisos } = await entorno.abrir('/#/p/crm', sinSesion({ sesion_actual: ANA }));
      await escuchando(pagina, 'sesion-caducada');
      await cambiarRespuestas(pagina, { sesion_actual: null, aviso_de_sesion: { motivo, nombre } });
      await pagina.evaluate(() => window.__emitir('sesion-caducada', null));
      const alerta = pagina.getByRole('alert');
      await alerta.waitFor();
      assert.equal(await alerta.textContent(), texto);
      assert.equal(await pagina.evaluate(() => window.location.hash), '#/');
      if (motivo === 'caducada') {
        await quieta(pagina);
        await pagina.screenshot({ path: `${CAPTURAS}bienvenida-caducada.png` });
      }
      assert.deepEqual(avisos, []);
      await pagina.close();
    });
  }
});

describe('bloqueo al abrir', () => {
  it('muestra la pantalla de bloqueo y pide la verificación sola; el botón la pide otra vez', async () => {
    const tabla = sinSesion({
      sesion_actual: { $rechazo: { kind: 'bloqueada', message: 'la app está bloqueada' } },
      desbloquear: { $rechazo: { kind: 'cancelado', message: 'cancelado' } },
    });
    const { pagina, avisos } = await entorno.abrir('/', tabla);
    await pagina.getByRole('heading', { name: ES.bloqueo.titulo }).waitFor();
    await pagina.waitForFunction(() => window.__llamadas.some((l) => l.clave === 'desbloquear'));
    assert.deepEqual(await llamadasDe(pagina, 'desbloquear'), [{ mensaje: ES.bloqueo.mensaje }]);
    assert.ok(await pagina.getByText(ES.bloqueo.cuerpo).isVisible());
    assert.equal(await pagina.getByRole('alert').count(), 0);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bloqueo.png` });

    await cambiarRespuestas(pagina, { desbloquear: ANA });
    await pagina.getByRole('button', { name: ES.bloqueo.desbloquear }).click();
    await pagina.getByRole('heading', { name: SALUDO }).waitFor();
    assert.equal((await llamadasDe(pagina, 'desbloquear')).length, 2);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});

/** A stored session behind the lock, on a device that cannot show the verification now. */
const bloqueadaSinVerificacion = () =>
  sinSesion({
    sesion_actual: { $rechazo: { kind: 'bloqueada', message: 'la app está bloqueada' } },
    desbloquear: { $rechazo: { kind: 'sin_verificacion', message: 'sin verificación' } },
    login_quenlora: { $pendiente: true },
  });

describe('bloqueo sin verificación posible', () => {
  it('dice que no se puede verificar, sigue bloqueada y ofrece entrar de nuevo en el navegador', async () => {
    const { pagina, avisos } = await entorno.abrir('/', bloqueadaSinVerificacion());
    const aviso = pagina.getByRole('alert');
    await aviso.waitFor();
    assert.equal(await aviso.textContent(), ES.bloqueo.sinVerificacion);
    assert.ok(await pagina.getByRole('heading', { name: ES.bloqueo.titulo }).isVisible());
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bloqueo-sin-verificacion.png` });

    // Trying again asks once more, and keeps the message while it still cannot be shown.
    await pagina.getByRole('button', { name: ES.bloqueo.reintentar }).click();
    await pagina.waitForFunction(
      () => window.__llamadas.filter((l) => l.clave === 'desbloquear').length === 2,
    );
    await aviso.waitFor();

    // The way out: signing in again through the browser, asking for the account.
    await pagina.getByRole('button', { name: ES.bloqueo.entrarEnElNavegador }).click();
    await pagina.waitForFunction(() => window.__llamadas.some((l) => l.clave === 'login_quenlora'));
    assert.deepEqual(await llamadasDe(pagina, 'login_quenlora'), [
      { textos: TEXTOS_DE_VUELTA, otraCuenta: true },
    ]);
    await soltar(pagina, 'login_quenlora', ANA);
    await pagina.getByRole('heading', { name: SALUDO }).waitFor();
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});

describe('un panel que no responde al arrancar', () => {
  it('no es salir: dice que no responde, reintenta solo y con el botón, y sigue al volver el panel', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/',
      sinSesion({ sesion_actual: { $rechazo: { kind: 'panel', message: 'estado 500' } } }),
      { reloj: true },
    );
    await pagina.getByRole('heading', { name: ES.login.sinPanel.titulo }).waitFor();
    assert.equal(
      await pagina.getByRole('alert').textContent(),
      `${ES.login.errores.panel} ${ES.login.sinPanel.cuerpo}`,
    );
    assert.equal(await pagina.getByRole('heading', { name: ES.bienvenida.titulo }).count(), 0);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}sesion-sin-panel.png` });
    // The retries wait on the page's clock, which the test moves from here: the first one comes
    // two seconds after the refusal (on a busy machine it may have come already).
    await detenerReloj(pagina);
    await pagina.clock.runFor(2000);
    await pagina.waitForFunction(
      () => window.__llamadas.filter((l) => l.clave === 'sesion_actual').length >= 2,
    );
    const antes = (await llamadasDe(pagina, 'sesion_actual')).length;
    await pagina.getByRole('button', { name: ES.red.reintentar }).click();
    await pagina.waitForFunction(
      (n) => window.__llamadas.filter((l) => l.clave === 'sesion_actual').length === n + 1,
      antes,
    );
    // The panel is back: the next automatic retry, within the longest wait, finds the session.
    await cambiarRespuestas(pagina, { sesion_actual: ANA, productos_de_la_persona: [] });
    await pagina.clock.runFor(Math.max(...ESPERAS_DE_REINTENTO_MS));
    await pagina.getByRole('heading', { name: SALUDO }).waitFor();
    await pagina.clock.resume();
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});

describe('el reloj del equipo mal puesto al arrancar', () => {
  it('no es salir: dice que la hora está mal y, cuando se corrige, la sesión vuelve sin hacer nada', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/',
      sinSesion({
        sesion_actual: { $rechazo: { kind: 'reloj', message: 'la hora no coincide' } },
      }),
      { reloj: true },
    );
    await pagina.getByRole('heading', { name: ES.login.sinPanel.titulo }).waitFor();
    assert.equal(
      await pagina.getByRole('alert').textContent(),
      `${ES.login.errores.reloj} ${ES.login.sinPanel.cuerpo}`,
    );
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}sesion-reloj-mal.png` });
    // The clock is put right: the next automatic question, within the longest wait of the
    // page's clock, finds the session.
    await detenerReloj(pagina);
    await cambiarRespuestas(pagina, { sesion_actual: ANA, productos_de_la_persona: [] });
    await pagina.clock.runFor(Math.max(...ESPERAS_DE_REINTENTO_MS));
    await pagina.getByRole('heading', { name: SALUDO }).waitFor();
    assert.ok((await llamadasDe(pagina, 'sesion_actual')).length >= 2);
    await pagina.clock.resume();
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});

describe('salida del bloqueo por el navegador', () => {
  it('un inicio cancelado o sin autenticación reciente vuelve al bloqueo y dice por qué', async () => {
    const { pagina, avisos } = await entorno.abrir('/', bloqueadaSinVerificacion());
    const aviso = pagina.getByRole('alert');
    const entrarEnElNavegador = async () => {
      await pagina.getByRole('button', { name: ES.bloqueo.entrarEnElNavegador }).click();
      await pagina.getByRole('button', { name: ES.login.cancelar }).waitFor();
    };
    await aviso.waitFor();

    // Cancelled in the browser: the lock screen as it was.
    await entrarEnElNavegador();
    await soltar(pagina, 'login_quenlora', {
      $rechazo: { kind: 'cancelado', message: 'cancelado' },
    });
    await pagina.getByRole('heading', { name: ES.bloqueo.titulo }).waitFor();
    assert.equal(await aviso.textContent(), ES.bloqueo.sinVerificacion);

    // The panel's answer did not prove a fresh password: still locked, and it says why.
    await entrarEnElNavegador();
    await soltar(pagina, 'login_quenlora', {
      $rechazo: { kind: 'bloqueada', message: 'la app está bloqueada' },
    });
    await pagina.getByRole('heading', { name: ES.bloqueo.titulo }).waitFor();
    assert.equal(await aviso.textContent(), ES.bloqueo.sinInicioReciente);
    assert.ok(
      await pagina.getByRole('button', { name: ES.bloqueo.entrarEnElNavegador }).isVisible(),
    );
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bloqueo-sin-inicio-reciente.png` });
    assert.equal((await llamadasDe(pagina, 'login_quenlora')).length, 2);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});

describe('menú de cuenta', () => {
  it('una salida que no se completó lo dice y se puede repetir', async () => {
    const tabla = sinSesion({
      sesion_actual: ANA,
      bloqueo_estado: { disponible: false, activo: false },
      cerrar_sesion: {
        $rechazo: {
          kind: 'interno',
          message: 'error interno: llavero: ningún almacén de secretos responde (…)',
          cause: 'sin_almacen',
        },
      },
    });
    const { pagina, avisos } = await entorno.abrir('/', tabla);
    await pagina.getByRole('button', { name: ES.nav.account }).click();
    await pagina.getByRole('menu').getByRole('menuitem', { name: ES.login.salir }).click();
    await pagina.getByRole('heading', { name: ES.bienvenida.titulo }).waitFor();
    assert.equal(await pagina.getByRole('alert').textContent(), ES.login.errores.salida);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}salida-incompleta.png` });
    await cambiarRespuestas(pagina, { cerrar_sesion: null });
    await pagina.getByRole('button', { name: ES.login.reintentarSalida }).click();
    await pagina.getByRole('alert').waitFor({ state: 'detached' });
    assert.equal((await llamadasDe(pagina, 'cerrar_sesion')).length, 2);
    assert.equal(await pagina.getByRole('button', { name: ES.login.reintentarSalida }).count(), 0);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('cambia el bloqueo tras la verificación y, al salir, la siguiente entrada pide otra cuenta', async () => {
    const tabla = sinSesion({
      sesion_actual: ANA,
      bloqueo_estado: { disponible: true, activo: false },
      fijar_bloqueo: true,
      cerrar_sesion: null,
      login_quenlora: { $pendiente: true },
    });
    const { pagina, avisos } = await entorno.abrir('/', tabla);
    const cuenta = pagina.getByRole('button', { name: ES.nav.account });
    await cuenta.click();
    const menu = pagina.getByRole('menu');
    await menu.getByText(ANA.email).waitFor();
    const interruptor = menu.getByRole('menuitemcheckbox', { name: ES.bloqueo.pedir });
    await interruptor.waitFor();
    assert.equal(await interruptor.getAttribute('aria-checked'), 'false');
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}menu-de-cuenta.png` });
    await interruptor.click();
    await pagina.waitForFunction(
      () => document.querySelector('[role="menuitemcheckbox"]')?.ariaChecked === 'true',
    );
    assert.deepEqual(await llamadasDe(pagina, 'fijar_bloqueo'), [
      { activar: true, mensaje: ES.bloqueo.mensaje },
    ]);

    await pagina.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
    await cuenta.click();
    await menu.getByRole('menuitem', { name: ES.login.salir }).click();
    await pagina.getByRole('heading', { name: ES.bienvenida.titulo }).waitFor();
    assert.deepEqual(await llamadasDe(pagina, 'cerrar_sesion'), [{}]);
    await pagina.getByRole('button', { name: ES.home.signIn }).click();
    await pagina.getByRole('button', { name: ES.login.esperando }).waitFor();
    assert.deepEqual(await llamadasDe(pagina, 'login_quenlora'), [
      { textos: TEXTOS_DE_VUELTA, otraCuenta: true },
    ]);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});

/** The secret store's failures as the native side answers them, by their cause. */
const LLAVERO_CERRADO = {
  $rechazo: {
    kind: 'interno',
    message:
      'error interno: llavero: el almacén de secretos está bloqueado o rechazó la operación ' +
      '(hay que desbloquear el llavero): la entrada sigue bloqueada (…)',
    cause: 'almacen_cerrado',
  },
};
const SIN_LLAVERO = {
  $rechazo: {
    kind: 'interno',
    message:
      'error interno: llavero: ningún almacén de secretos responde en este escritorio (…): ' +
      'The name org.freedesktop.secrets was not provided by any .service files',
    cause: 'sin_almacen',
  },
};

describe('un llavero bloqueado', () => {
  it('al arrancar, con su aviso descartado, la bienvenida lo dice y vuelve a intentarlo', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/',
      sinSesion({ sesion_actual: LLAVERO_CERRADO }),
    );
    await pagina.getByRole('heading', { name: ES.bienvenida.titulo }).waitFor();
    const aviso = pagina.getByRole('alert');
    await aviso.waitFor();
    assert.equal(await aviso.textContent(), ES.login.errores.llaveroCerrado);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bienvenida-llavero-bloqueado.png` });

    // Unlocked this time: the stored session is read again, with no sign-in.
    await cambiarRespuestas(pagina, { sesion_actual: ANA, productos_de_la_persona: [] });
    await pagina.getByRole('button', { name: ES.login.reintentarLlavero }).click();
    await pagina.getByRole('heading', { name: SALUDO }).waitFor();
    assert.equal((await llamadasDe(pagina, 'sesion_actual')).length, 2);
    assert.equal((await llamadasDe(pagina, 'login_quenlora')).length, 0);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('con nada guardado, entrar lo dice en seguida, sin navegador, y vuelve a intentarlo', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/',
      sinSesion({ login_quenlora: LLAVERO_CERRADO }),
    );
    await pagina.getByRole('button', { name: ES.home.signIn }).click();
    const aviso = pagina.getByRole('alert');
    await aviso.waitFor();
    assert.equal(await aviso.textContent(), ES.login.errores.llaveroCerrado);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bienvenida-entrar-llavero-bloqueado.png` });

    // Unlocked when its prompt comes again: the sign-in goes on to the browser.
    await cambiarRespuestas(pagina, { login_quenlora: { $pendiente: true } });
    await pagina.getByRole('button', { name: ES.login.reintentarLlavero }).click();
    await pagina.getByRole('button', { name: ES.login.esperando }).waitFor();
    assert.equal((await llamadasDe(pagina, 'login_quenlora')).length, 2);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  /** Ana signs out while the keyring holding her session is locked: the welcome screen says so. */
  const salirConElLlaveroBloqueado = async (captura) => {
    const tabla = sinSesion({
      sesion_actual: ANA,
      bloqueo_estado: { disponible: false, activo: false },
      cerrar_sesion: LLAVERO_CERRADO,
    });
    const { pagina, avisos } = await entorno.abrir('/', tabla);
    await escuchando(pagina, 'salida-terminada');
    await pagina.getByRole('button', { name: ES.nav.account }).click();
    await pagina.getByRole('menu').getByRole('menuitem', { name: ES.login.salir }).click();
    await pagina.getByRole('heading', { name: ES.bienvenida.titulo }).waitFor();
    const aviso = pagina.getByRole('alert');
    assert.equal(await aviso.textContent(), ES.login.errores.salidaLlaveroCerrado);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}${captura}` });
    return { pagina, avisos, aviso };
  };

  it('una salida que deja una copia en un llavero bloqueado dice que hay que desbloquearlo', async () => {
    const { pagina, avisos, aviso } = await salirConElLlaveroBloqueado(
      'salida-llavero-bloqueado.png',
    );
    await cambiarRespuestas(pagina, { cerrar_sesion: null });
    await pagina.getByRole('button', { name: ES.login.reintentarSalida }).click();
    await aviso.waitFor({ state: 'detached' });
    assert.equal((await llamadasDe(pagina, 'cerrar_sesion')).length, 2);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('el aviso de la salida a medias se va cuando el borrado de fondo la termina, sin otro clic', async () => {
    const { pagina, avisos, aviso } = await salirConElLlaveroBloqueado(
      'salida-llavero-bloqueado-antes-del-borrado.png',
    );

    // The person unlocks the keyring; the native side's next retry deletes the copy.
    await pagina.evaluate(() => window.__emitir('salida-terminada', null));
    await aviso.waitFor({ state: 'detached' });
    await pagina.getByRole('button', { name: ES.login.reintentarSalida }).waitFor({
      state: 'detached',
    });
    await pagina.getByRole('button', { name: ES.home.signIn }).waitFor();
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}salida-llavero-bloqueado-borrada.png` });
    assert.equal((await llamadasDe(pagina, 'cerrar_sesion')).length, 1);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('sin ningún llavero, entrar lo dice en seguida con su causa y no la del bloqueado', async () => {
    const { pagina, avisos } = await entorno.abrir('/', sinSesion({ login_quenlora: SIN_LLAVERO }));
    await pagina.getByRole('button', { name: ES.home.signIn }).click();
    const aviso = pagina.getByRole('alert');
    await aviso.waitFor();
    assert.equal(await aviso.textContent(), ES.login.errores.llavero);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bienvenida-sin-llavero.png` });
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('tras la verificación, la pantalla de bloqueo lo dice, no el texto genérico, y lo reintenta', async () => {
    const tabla = sinSesion({
      sesion_actual: { $rechazo: { kind: 'bloqueada', message: 'la app está bloqueada' } },
      desbloquear: LLAVERO_CERRADO,
    });
    const { pagina, avisos } = await entorno.abrir('/', tabla);
    await pagina.getByRole('heading', { name: ES.bloqueo.titulo }).waitFor();
    const aviso = pagina.getByRole('alert');
    await aviso.waitFor();
    assert.equal(await aviso.textContent(), ES.login.errores.llaveroCerrado);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bloqueo-llavero-bloqueado.png` });

    await cambiarRespuestas(pagina, { desbloquear: ANA, productos_de_la_persona: [] });
    await pagina.getByRole('button', { name: ES.bloqueo.reintentar }).click();
    await pagina.getByRole('heading', { name: SALUDO }).waitFor();
    assert.equal((await llamadasDe(pagina, 'desbloquear')).length, 2);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('el menú de cuenta dice que no guardó el interruptor porque el llavero está bloqueado', async () => {
    const tabla = sinSesion({
      sesion_actual: ANA,
      bloqueo_estado: { disponible: true, activo: false },
      fijar_bloqueo: LLAVERO_CERRADO,
    });
    const { pagina, avisos } = await entorno.abrir('/', tabla);
    await pagina.getByRole('button', { name: ES.nav.account }).click();
    const menu = pagina.getByRole('menu');
    const interruptor = menu.getByRole('menuitemcheckbox', { name: ES.bloqueo.pedir });
    await interruptor.click();
    const aviso = menu.getByRole('alert');
    await aviso.waitFor();
    assert.equal(await aviso.textContent(), ES.bloqueo.llaveroCerrado);
    assert.equal(await interruptor.getAttribute('aria-checked'), 'false');
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}menu-llavero-bloqueado.png` });
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});

describe('un navegador que no se abre', () => {
  it('entrar dice que no se pudo abrir el navegador, no el fallo genérico', async () => {
    const sinNavegador = {
      $rechazo: {
        kind: 'interno',
        message: 'error interno: no se pudo abrir el navegador: Operation not supported',
        cause: 'navegador',
      },
    };
    const { pagina, avisos } = await entorno.abrir(
      '/',
      sinSesion({ login_quenlora: sinNavegador }),
    );
    await pagina.getByRole('button', { name: ES.home.signIn }).click();
    const aviso = pagina.getByRole('alert');
    await aviso.waitFor();
    assert.equal(await aviso.textContent(), ES.login.errores.navegador);
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}bienvenida-sin-navegador.png` });
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});
