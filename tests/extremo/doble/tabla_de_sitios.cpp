// Every site of the double, one row per host, method and path. A step that needs more of the
// panel or of a product adds its rows here (and its handlers in a file of its own).

#include "contexto/valores_de_compilacion.hpp"
#include "sitio.hpp"

namespace quenlora::prueba::extremo {

const std::vector<Sitio>& tabla_de_sitios() {
    using namespace configuracion::compilacion;
    static const std::string panel_ = std::string(url_del_panel).substr(sizeof "https://" - 1);
    static const std::string crm = std::string(host_crm);
    static const std::string facturacion = std::string(host_facturacion);
    static const std::string correo = std::string(host_correo);
    static const auto [actualizaciones_, manifiesto_] = actualizaciones::direccion_del_manifiesto();
    static const std::vector<Sitio> tabla = {
        // host, method, path, below the path too, handler
        {panel_, "GET", "/oidc/authorize", false, panel::autorizar},
        {panel_, "POST", "/api/oidc/token", false, panel::token},
        {panel_, "GET", "/api/oidc/productos", false, panel::productos},
        {panel_, "POST", "/api/oidc/ticket", false, panel::ticket},
        {panel_, "GET", "/app/entrar", false, panel::entrar},
        {crm, "GET", "/sesion", false, productos::abrir_sesion},
        {crm, "GET", "/", false, productos::crm},
        {crm, "GET", "/informes", false, descargas::pagina},
        {crm, "GET", "/informes/informe-marzo.pdf", false, descargas::informe},
        {facturacion, "GET", "/sesion", false, productos::abrir_sesion},
        {facturacion, "GET", "/", false, productos::facturacion},
        {facturacion, "GET", "/tpv", false, productos::tpv},
        {facturacion, "GET", "/tpv/pedido.json", false, productos::pedido},
        {correo, "GET", "/", false, productos::correo},
        {correo, "GET", "/api/no-leidos", false, productos::no_leidos},
        // The walk's ways of refusing the access tokens and of moving the panel's clock (6a).
        {panel_, "POST", "/extremo/revocar-accesos", false, panel::revocar_accesos},
        {panel_, "POST", "/extremo/desfase", false, panel::desfasar_reloj},
        // The walk's way of putting a new version on the update site (step 8).
        {panel_, "POST", "/extremo/publicar-actualizacion", false, actualizaciones::publicar},
        {actualizaciones_, "GET", manifiesto_, false, actualizaciones::manifiesto},
        {actualizaciones_, "GET", actualizaciones::ruta_del_paquete, false,
         actualizaciones::paquete},
    };
    return tabla;
}

} // namespace quenlora::prueba::extremo
