// The entry page's first script: small, so that it runs long before the page's code has loaded.
// It asks for the settings and the session, and as soon as the session has answered puts the
// first screen it calls for on the window, from the markup written into the entry page when the
// interface was built: the welcome screen for nobody signed in, the home panel's frame for a
// signed-in person. Any other answer (the lock, a failure) leaves the choice to the page's code.
import { adelantar } from '../estado/adelantadas';
import { elegirIdioma, idiomasDelNavegador } from '../idiomaDelNavegador';
import { esPaginaDeCalculadora } from '../pagina';
import { fechaDeHoy, nombreDeSaludo, periodoDelDia } from '../panel/saludo';
import type { Persona } from '../registros';
import { CONSULTA_OSCURA, marcarOscuro, oscuroEnUso } from '../tema/oscuro';
import { ponerPrimeraPantalla, type PrimeraPantalla } from './primeraPantalla';

/** The markup of one first screen in one language, as the build wrote it into the entry page. */
function plantillaDe(tipo: PrimeraPantalla, idioma: string): HTMLTemplateElement | null {
  const plantilla = document.getElementById(`primera-${tipo}-${idioma}`);
  return plantilla instanceof HTMLTemplateElement ? plantilla : null;
}

/** The home panel's heading holds today's date and the greeting of the hour with the person's name. */
function rellenarPanel(
  contenido: DocumentFragment,
  plantilla: HTMLTemplateElement,
  persona: Persona,
  idioma: string,
  ahora: Date,
): void {
  const fecha = contenido.querySelector('[data-relleno="fecha"]');
  if (fecha) fecha.textContent = fechaDeHoy(ahora, idioma);
  const saludo = contenido.querySelector('[data-relleno="saludo"]');
  const texto = plantilla.getAttribute(`data-saludo-${periodoDelDia(ahora)}`);
  if (saludo && texto !== null)
    saludo.textContent = texto.split('{{nombre}}').join(nombreDeSaludo(persona));
}

// How long the page's code waits for the session before it loads anyway and shows its loading
// state: a session that the native side renews at the panel can take a while.
const ESPERA_DE_LA_SESION_MS = 400;

let paginaPedida = false;

/**
 * Loads and runs the page's own code (React and the app), named by the entry page. It is held
 * until the first screen has been painted: run earlier, it takes the page's one thread from the
 * first frame's style, layout and paint.
 */
function cargarPagina(): void {
  if (paginaPedida) return;
  paginaPedida = true;
  const enlace = document.getElementById('guion-de-la-pagina');
  if (enlace instanceof HTMLLinkElement) void import(/* @vite-ignore */ enlace.href);
}

function trasElPrimerCuadro(hecho: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(hecho));
}

function enLaRutaDeInicio(): boolean {
  return (
    window.location.hash === '' || window.location.hash === '#' || window.location.hash === '#/'
  );
}

function arrancar(): void {
  const idioma = elegirIdioma(idiomasDelNavegador());
  const raiz = document.documentElement;
  raiz.classList.add('desktop');
  raiz.lang = idioma;
  // The first command of every page.
  let tema = 'sistema';
  adelantar('ajustes_leer').then(
    (ajustes) => {
      if (typeof ajustes?.tema === 'string') tema = ajustes.tema;
    },
    () => {},
  );
  if (esPaginaDeCalculadora(window.location.search)) {
    cargarPagina();
    return;
  }
  setTimeout(cargarPagina, ESPERA_DE_LA_SESION_MS);
  adelantar('sesion_actual').then(
    (persona) => {
      const tipo: PrimeraPantalla = persona ? 'panel' : 'bienvenida';
      const plantilla = plantillaDe(tipo, idioma);
      if (!plantilla || !enLaRutaDeInicio()) {
        cargarPagina();
        return;
      }
      const contenido = plantilla.content.cloneNode(true) as DocumentFragment;
      if (persona) rellenarPanel(contenido, plantilla, persona, idioma, new Date());
      // The live screen's own script is fetched now, beside the page's code.
      const modulo = plantilla.getAttribute('data-modulo');
      if (modulo) {
        const precarga = document.createElement('link');
        precarga.rel = 'modulepreload';
        precarga.href = modulo;
        document.head.append(precarga);
      }
      marcarOscuro(oscuroEnUso(tema, window.matchMedia(CONSULTA_OSCURA).matches));
      if (ponerPrimeraPantalla(tipo, contenido)) trasElPrimerCuadro(cargarPagina);
      else cargarPagina();
    },
    // The lock, a refusal or a failure: the page's code shows what follows from it.
    cargarPagina,
  );
}

arrancar();
