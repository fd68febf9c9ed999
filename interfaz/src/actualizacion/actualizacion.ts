// The update watcher: asks the shell's updater 5 seconds after the app page loads and every
// 6 hours, downloads what it offers in the background, and installs it and restarts when the
// person presses the top bar's button, or by itself when the running version is below the
// manifest's "version_minima". Failures go to the application's log under "actualizacion".
import { create } from 'zustand';
import {
  buscarActualizacion,
  descargarActualizacion,
  instalarActualizacion,
  invocar,
  reiniciarApp,
  versionDeApp,
  type ActualizacionEncontrada,
} from '../puente';

export type FaseDeActualizacion =
  'nada' | 'disponible' | 'descargando' | 'lista' | 'reiniciando' | 'fallo';
export type MotivoDeFallo = 'firma' | 'permisos' | 'red' | 'otro';

export interface AlmacenDeActualizacion {
  fase: FaseDeActualizacion;
  version: string | null;
  motivo: MotivoDeFallo | null;
  obligatoria: boolean;
  comprobar(): Promise<void>;
  instalar(): Promise<void>;
}

export const PRIMERA_COMPROBACION_MS = 5000;
export const INTERVALO_DE_COMPROBACION_MS = 21_600_000;

/** Major, minor and patch of a version text; null when it is not one. */
export function leerVersion(texto: string): [number, number, number] | null {
  const partes = /^v?(\d+)\.(\d+)\.(\d+)(?:[-+].*)?$/s.exec(texto.trim());
  if (!partes) return null;
  return [Number(partes[1]), Number(partes[2]), Number(partes[3])];
}

export function esVersionMenor(a: string, b: string): boolean {
  const va = leerVersion(a);
  const vb = leerVersion(b);
  if (!va || !vb) return false;
  for (let i = 0; i < 3; i++) if (va[i] !== vb[i]) return va[i] < vb[i];
  return false;
}

export function esObligatoria(versionEnUso: string, manifiesto: unknown): boolean {
  if (manifiesto === null || typeof manifiesto !== 'object' || Array.isArray(manifiesto))
    return false;
  const minima = (manifiesto as Record<string, unknown>).version_minima;
  return typeof minima === 'string' && esVersionMenor(versionEnUso, minima);
}

function mensajeDe(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (error === undefined || error === null) return '';
  return String(error);
}

// The words of the updater's messages: its signature scheme is minisign on Ed25519, its HTTP
// client libcurl.
const CLASES: [MotivoDeFallo, string[]][] = [
  ['firma', ['signature', 'firma', 'public key', 'pubkey', 'minisign', 'ed25519']],
  ['permisos', ['permission', 'denied', 'acceso', 'eacces', 'eperm', 'read-only']],
  [
    'red',
    [
      'network',
      'request',
      'dns',
      'connect',
      'timeout',
      'timedout',
      'time out',
      'timed out',
      'offline',
      'error sending',
      'tls',
      'certificate',
      'host',
      'status',
      'curl',
    ],
  ],
];

export function clasificarFallo(error: unknown): MotivoDeFallo {
  const mensaje = mensajeDe(error).toLowerCase();
  for (const [motivo, palabras] of CLASES)
    if (palabras.some((p) => mensaje.includes(p))) return motivo;
  return 'otro';
}

export function anotarFallo(que: string, error: unknown): void {
  console.error(`[actualizacion] ${que}:`, error);
  invocar('anotar_registro', {
    origen: 'actualizacion',
    texto: `${que}: ${mensajeDe(error)}`,
  }).catch(() => {});
}

/** A store with its own watcher state; the page uses the one below. */
export function crearAlmacenDeActualizacion() {
  let encontrada: ActualizacionEncontrada | null = null;
  let descargada = false;

  return create<AlmacenDeActualizacion>()((set, get) => {
    const fallar = (que: string, error: unknown) => {
      anotarFallo(que, error);
      set({ fase: 'fallo', motivo: clasificarFallo(error) });
    };

    const descargar = async () => {
      const actual = encontrada;
      if (!actual) return;
      set({ fase: 'descargando', motivo: null });
      try {
        await descargarActualizacion(actual.id);
      } catch (error) {
        fallar(`no se pudo descargar la ${actual.version}`, error);
        return;
      }
      descargada = true;
      set({ fase: 'lista' });
      if (get().obligatoria) await get().instalar();
    };

    return {
      fase: 'nada',
      version: null,
      motivo: null,
      obligatoria: false,

      async comprobar() {
        const { fase } = get();
        if (fase === 'descargando' || fase === 'lista' || fase === 'reiniciando') return;
        let ofrecida: ActualizacionEncontrada | null;
        try {
          ofrecida = await buscarActualizacion();
        } catch (error) {
          anotarFallo('no se pudo comprobar si hay versión nueva', error);
          return;
        }
        if (!ofrecida) return;
        encontrada = ofrecida;
        descargada = false;
        let obligatoria = false;
        try {
          obligatoria = esObligatoria(await versionDeApp(), ofrecida.manifiesto);
        } catch {
          obligatoria = false;
        }
        set({ fase: 'disponible', version: ofrecida.version, obligatoria, motivo: null });
        void descargar();
      },

      async instalar() {
        const actual = encontrada;
        if (!actual) return;
        if (!descargada) {
          if (get().fase === 'descargando') return;
          await descargar();
          // A mandatory update installed itself inside the download; a failed one stops here.
          if (!descargada || get().fase !== 'lista') return;
        }
        set({ fase: 'reiniciando' });
        try {
          await instalarActualizacion(actual.id);
        } catch (error) {
          // The shell releases the package of a failed install: the next press downloads again.
          descargada = false;
          fallar(`no se pudo instalar la ${actual.version}`, error);
          return;
        }
        try {
          await reiniciarApp();
        } catch (error) {
          fallar(`no se pudo instalar la ${actual.version}`, error);
        }
      },
    };
  });
}

export type AlmacenActualizacion = ReturnType<typeof crearAlmacenDeActualizacion>;

export const useActualizacion = crearAlmacenDeActualizacion();

/** Starts the checks of one page load: after 5 seconds, then every 6 hours from the load. */
export function vigilar(almacen: AlmacenActualizacion): () => void {
  const comprobar = () => void almacen.getState().comprobar();
  const primera = setTimeout(comprobar, PRIMERA_COMPROBACION_MS);
  const periodica = setInterval(comprobar, INTERVALO_DE_COMPROBACION_MS);
  return () => {
    clearTimeout(primera);
    clearInterval(periodica);
  };
}

let vigilando = false;

export function vigilarActualizaciones(): void {
  if (vigilando) return;
  vigilando = true;
  vigilar(useActualizacion);
}
