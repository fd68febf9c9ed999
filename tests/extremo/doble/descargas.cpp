// The CRM's reports page: a link to a report that the site sends as an attachment, so the
// program downloads it instead of showing it.

#include "sitio.hpp"

namespace quenlora::prueba::extremo::descargas {
namespace {
// What the report holds (the step compares the downloaded file with what the site sends).
constexpr const char* contenido_del_informe =
    "%PDF-1.4\n% Informe de marzo, CRM de prueba\n%%EOF\n";
} // namespace

RespuestaDePrueba pagina(const PeticionRecibida&, EstadoDelPanel&) {
    return html(
        "Informes",
        R"(<div style="position:fixed;inset:0;background:rgb(0,96,160);color:#fff;padding:24px">
<h1>Informes</h1>
<p><a id="informe" style="color:#fff;font-size:20px" href="/informes/informe-marzo.pdf">Informe de marzo</a></p>
</div>)");
}

RespuestaDePrueba informe(const PeticionRecibida&, EstadoDelPanel&) {
    RespuestaDePrueba r;
    r.cabeceras = {{"Content-Type", "application/pdf"},
                   {"Content-Disposition", "attachment; filename=\"informe-marzo.pdf\""},
                   {"Cache-Control", "no-store"}};
    r.cuerpo = contenido_del_informe;
    return r;
}

} // namespace quenlora::prueba::extremo::descargas
