#include "base/descriptor.hpp"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace quenlora {

int Descriptor::cerrar() {
    if (fd_ < 0) return 0;
    return ::close(soltar());
}

std::expected<Senal, std::string> Senal::crear() {
    Descriptor fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!fd.valido()) return std::unexpected(std::system_category().message(errno));
    return Senal(std::move(fd));
}

void Senal::activar() const {
    const std::uint64_t uno = 1;
    // Only a counter at its limit refuses the write, and then the flag is already set.
    (void)!::write(fd_.get(), &uno, sizeof uno);
}

bool Senal::activa() const {
    pollfd p{fd_.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

} // namespace quenlora
