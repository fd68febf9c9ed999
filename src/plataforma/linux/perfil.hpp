#pragma once
// The one browsing profile of the program: a WebKit context over a persistent website data
// manager in the application's data folder, shared by every web view, so cookies and storage
// survive restarts and one clearing removes them for all.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "plataforma/vista_web.hpp"

namespace quenlora::escritorio {

class Perfil {
  public:
    using AlTenerCookies = std::function<void(std::expected<std::vector<Cookie>, std::string>)>;
    using AlBorrar = std::function<void(std::expected<void, std::string>)>;

    // Data in `datos`/perfil and its cache in `datos`/perfil-cache. With no data folder the
    // profile lives in memory for this run only.
    explicit Perfil(const std::expected<std::filesystem::path, std::string>& datos);
    ~Perfil();
    Perfil(const Perfil&) = delete;
    Perfil& operator=(const Perfil&) = delete;

    WebKitWebContext* contexto() const { return contexto_; }
    bool persistente() const { return persistente_; }

    // Both run on the main thread and answer there, later.
    void cookies(const std::string& direccion, AlTenerCookies al_tener);
    void borrar_todo(AlBorrar al_borrar);

  private:
    WebKitWebsiteDataManager* datos_ = nullptr;
    WebKitWebContext* contexto_ = nullptr;
    bool persistente_ = false;
};

} // namespace quenlora::escritorio
