// The URL parser and the form codec: the first line is the input, the rest a base address.
#include "base/url.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    const auto corte = entrada.find('\n');
    const std::string_view texto = entrada.substr(0, corte);
    const std::string_view base =
        corte == std::string_view::npos ? std::string_view{} : entrada.substr(corte + 1);
    (void)url::analizar(texto);
    (void)url::analizar(texto, base);
    (void)url::decodificar_porcentajes(entrada);
    const auto pares = url::analizar_formulario(entrada);
    fuzz::comprobar(url::analizar_formulario(url::codificar_formulario(pares)) == pares,
                    "el formulario codificado se lee igual");
}
