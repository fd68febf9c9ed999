#pragma once
// The command rows of the till and receipt printing.

#include <chrono>
#include <vector>

#include "base/turnos.hpp"
#include "nucleo/filas.hpp"

namespace quenlora {

// The line the printer commands (listing, choosing, printing, the drawer) take turns in, one
// per run, kept as managed state: they reach the printer in the order the till page called
// them, so a ticket goes to the printer chosen just before it and the drawer opens after it.
class TurnosDeImpresora final : public Turnos {};

// How long a printer command may wait for its turn, from when the page called it: longer than
// a healthy command before it takes (a print server answers in well under a second, a long
// receipt takes a few seconds over a 9600-baud line), short enough for a person at the till.
// Once its turn has come a call runs to its own answer, within the print server's and the
// serial line's own limits: its bytes may already be on their way to the paper, and the page
// must not be told it failed when it did not.
inline constexpr std::chrono::seconds espera_de_turno_de_impresora{20};

std::vector<Fila> filas_de_caja();

} // namespace quenlora
