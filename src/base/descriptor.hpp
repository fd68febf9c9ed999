#pragma once
// A file descriptor owned by one object, closed when it goes, and a flag that a wait on
// descriptors can watch (`poll` sees it readable once set), so that another thread can end a
// blocking wait without a time-out.

#include <expected>
#include <string>
#include <utility>

namespace quenlora {

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { cerrar(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& o) noexcept : fd_(o.soltar()) {}
    Descriptor& operator=(Descriptor&& o) noexcept {
        if (this != &o) {
            cerrar();
            fd_ = o.soltar();
        }
        return *this;
    }

    int get() const { return fd_; }
    bool valido() const { return fd_ >= 0; }
    // Hands the descriptor over; this object then owns none.
    int soltar() { return std::exchange(fd_, -1); }
    // Closes it now; the answer is close's (0, or -1 with errno set), 0 when none is owned.
    int cerrar();

  private:
    int fd_;
};

// Set from any thread, never cleared.
class Senal {
  public:
    // The error is the system's description.
    static std::expected<Senal, std::string> crear();

    void activar() const;
    bool activa() const;
    int descriptor() const { return fd_.get(); }

  private:
    explicit Senal(Descriptor fd) : fd_(std::move(fd)) {}
    Descriptor fd_;
};

} // namespace quenlora
