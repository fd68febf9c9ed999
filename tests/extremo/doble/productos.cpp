// The product sites behind the panel: each keeps a session cookie of its own, opened through
// "/sesion" after the panel's entry page; the CRM and invoicing pages paint one plain colour
// over the whole view so that a screenshot shows where the view is; the till page prints a
// ticket and opens the drawer through the till bridge; the mail site counts unread mail.

#include <chrono>

#include "base/archivo.hpp"
#include "base/url.hpp"
#include "contexto/valores_de_compilacion.hpp"
#include "sitio.hpp"

namespace quenlora::prueba::extremo {
namespace {

constexpr const char* cookie_de_sesion = "sesion";

// A whole-view page in one colour, with its title and whether the site's session is open.
RespuestaDePrueba pagina_de_color(const PeticionRecibida& p, const std::string& titulo,
                                  const std::string& color, const std::string& resto = {}) {
    const bool con_sesion = cookie(p, cookie_de_sesion).has_value();
    return html(titulo, "<div id=\"producto\" data-sesion=\"" +
                            std::string(con_sesion ? "abierta" : "ninguna") +
                            "\" style=\"position:fixed;inset:0;background:" + color +
                            ";color:#fff;padding:24px\"><h1>" + titulo + "</h1><p>" +
                            (con_sesion ? "Sesión abierta" : "Sin sesión") + "</p>" + resto +
                            "</div>");
}

std::string correo_de_la_persona() {
    return "ana@" + std::string(configuracion::compilacion::dominio);
}

std::uint64_t ahora_ms() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

} // namespace

namespace productos {

RespuestaDePrueba abrir_sesion(const PeticionRecibida& p, EstadoDelPanel& estado) {
    std::string volver = parametro(p.consulta, "volver");
    if (!volver.starts_with("/")) volver = "/";
    std::string valor;
    {
        std::lock_guard bloqueo(estado.mutex);
        valor = estado.nuevo(host_de(p));
    }
    return redirigir(volver, {{"Set-Cookie", std::string(cookie_de_sesion) + "=" + valor +
                                                 "; Path=/; Secure; HttpOnly; Max-Age=86400"}});
}

RespuestaDePrueba crm(const PeticionRecibida& p, EstadoDelPanel&) {
    return pagina_de_color(p, "CRM", "rgb(0,96,160)");
}

RespuestaDePrueba facturacion(const PeticionRecibida& p, EstadoDelPanel&) {
    return pagina_de_color(p, "Facturación", "rgb(120,40,140)",
                           "<p><a style=\"color:#fff\" href=\"/tpv\">Caja</a></p>");
}

// The till page: its button prints the order of tests/datos/caja/pedido.json at 42 columns on
// the queue "Recibos" and opens the drawer; the outcome goes into the page's title. In register
// mode (as the program's till state says) it shows the till menu: leaving full screen alone, and
// leaving register mode (switching it off), each outcome in #salida. Like a real till page it
// calls the program only through `<global>.core.invoke(command, arguments, options)`, and says
// "sin puente" when that is not there.
RespuestaDePrueba tpv(const PeticionRecibida& p, EstadoDelPanel&) {
    const std::string script = R"JS(
const invocar = (orden, argumentos) => {
  const core = window.__QUENLORA__?.core;
  if (typeof core?.invoke !== 'function') return Promise.reject('sin puente');
  return core.invoke(orden, argumentos, {});
};
const boton = document.getElementById('cobrar');
boton.addEventListener('click', async () => {
  try {
    const pedido = await (await fetch('/tpv/pedido.json')).json();
    await invocar('elegir_impresora', { conexion: { tipo: 'cola', nombre: 'Recibos' } });
    await invocar('fijar_columnas', { columnas: 42 });
    await invocar('imprimir_documento', { documento: pedido });
    await invocar('abrir_cajon', {});
    document.title = 'Caja: impreso';
  } catch (e) {
    document.title = 'Caja: error ' + (typeof e === 'string' ? e : JSON.stringify(e));
  }
  document.getElementById('resultado').textContent = document.title;
});
const menu = document.getElementById('menu-caja');
const salida = document.getElementById('salida');
const intentar = (orden, argumentos) => async () => {
  salida.textContent = '';
  try {
    await invocar(orden, argumentos);
    salida.textContent = orden + ': hecho';
  } catch (e) {
    salida.textContent = orden + ': ' + (typeof e === 'string' ? e : JSON.stringify(e));
  }
};
document.getElementById('salir-pantalla').addEventListener('click', intentar('salir_quiosco', {}));
document.getElementById('salir-modo-tpv')
  .addEventListener('click', intentar('salir_modo_tpv', { desactivar: true }));
invocar('estado_app', {}).then((estado) => {
  menu.dataset.modoTpv = String(estado.modoTpv);
  menu.hidden = !estado.modoTpv;
}, () => {});
)JS";
    return pagina_de_color(
        p, "Caja", "rgb(20,120,60)",
        "<button id=\"cobrar\" style=\"position:fixed;left:40px;top:160px;width:240px;"
        "height:90px;font-size:28px\">Cobrar</button><p id=\"resultado\" "
        "style=\"position:fixed;left:40px;top:270px\"></p><div id=\"menu-caja\" hidden "
        "style=\"position:fixed;left:40px;top:340px\"><button id=\"salir-pantalla\" "
        "style=\"width:320px;height:70px;font-size:22px\">Salir de pantalla completa</button> "
        "<button id=\"salir-modo-tpv\" style=\"width:320px;height:70px;font-size:22px\">"
        "Salir del modo TPV</button><p id=\"salida\"></p></div><script>" +
            script + "</script>");
}

RespuestaDePrueba pedido(const PeticionRecibida&, EstadoDelPanel& estado) {
    auto texto = archivo::leer(estado.datos / "caja" / "pedido.json");
    if (!texto) return estado_(500);
    RespuestaDePrueba r;
    r.cabeceras = {{"Content-Type", "application/json"}};
    r.cuerpo = *texto;
    return r;
}

// The mail site signs the person in on its first page, with the cookie the program's unread
// count reads.
RespuestaDePrueba correo(const PeticionRecibida& p, EstadoDelPanel&) {
    const Json valor = {{"correo", correo_de_la_persona()}, {"vence", ahora_ms() + 86400000}};
    const std::string cookie_correo =
        "correo_sesion=" + url::codificar_formulario({{"x", json::compacto(valor)}}).substr(2) +
        ".firma; Path=/; Secure; Max-Age=86400";
    auto r = pagina_de_color(p, "Correo", "rgb(170,60,30)");
    r.cabeceras.push_back({"Set-Cookie", cookie_correo});
    return r;
}

RespuestaDePrueba no_leidos(const PeticionRecibida& p, EstadoDelPanel&) {
    if (!cookie(p, "correo_sesion")) return estado_(401);
    return json_({{"total", 3}});
}

} // namespace productos
} // namespace quenlora::prueba::extremo
