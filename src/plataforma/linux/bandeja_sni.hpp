#pragma once
// The tray icon as a StatusNotifierItem on the session bus, with its menu over dbusmenu. The
// desktop's tray host shows it: Activate (a left click) and the menu (a right click) come back
// as the tray's events. Where no tray host is on the bus, making the icon fails, so that a
// close of the main window ends the program instead of hiding it with no way back.

#include <string>
#include <vector>

#include <gio/gio.h>

#include "plataforma/bandeja.hpp"

// The library's own name for its server type.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
typedef struct _DbusmenuServer DbusmenuServer;

namespace quenlora::escritorio {

inline constexpr std::string_view nombre_del_vigilante = "org.kde.StatusNotifierWatcher";

class BandejaSni final : public Bandeja {
  public:
    BandejaSni() = default;
    ~BandejaSni() override;
    BandejaSni(const BandejaSni&) = delete;
    BandejaSni& operator=(const BandejaSni&) = delete;

    // On the main thread, which then also receives the tray's events.
    std::expected<void, std::string> crear(DescripcionBandeja descripcion) override;

  private:
    void deshacer();
    static void al_llamar(GDBusConnection*, const char*, const char*, const char*,
                          const char* metodo, GVariant*, GDBusMethodInvocation* invocacion,
                          void* yo);
    static GVariant* al_leer(GDBusConnection*, const char*, const char*, const char*,
                             const char* propiedad, GError**, void* yo);

    DescripcionBandeja descripcion_;
    GDBusConnection* bus_ = nullptr;
    guint objeto_ = 0;
    DbusmenuServer* menu_ = nullptr;
    std::string nombre_;
    bool creada_ = false;
};

} // namespace quenlora::escritorio
