#pragma once

#include <QStringList>

#include <cstdint>

// The seats logind knows, which is what tells us which workplaces run.
namespace LoginSeats {

// Names of the seats that exist now; empty when logind cannot be asked.
QStringList currentSeats();

// "seat0" is workplace 1, "seatN" workplace N+1; other names, and numbers
// beyond the 32 workplaces a mask can hold, count for none.
std::uint32_t stationsMask(const QStringList& seats);

}  // namespace LoginSeats
