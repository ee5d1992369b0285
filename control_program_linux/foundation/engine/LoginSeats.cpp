/*
 * Reads logind's seat list and turns seat names into a workplace bit mask.
 */
#include "foundation/engine/LoginSeats.h"

#include <systemd/sd-login.h>

#include <QRegularExpression>

#include <cstdlib>

namespace LoginSeats {

QStringList currentSeats() {
    char** seats = nullptr;
    // A negative count on failure skips the loop and gives an empty list; each name and then the
    // array are freed here.
    const int count = sd_get_seats(&seats);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << QString::fromUtf8(seats[i]);
        std::free(seats[i]);
    }
    std::free(seats);
    return names;
}

std::uint32_t stationsMask(const QStringList& seats) {
    // Matches "seat0" to "seat99" with no leading zero: "seat3" sets bit 3 (workplace 4); "seat07"
    // counts for none.
    static const QRegularExpression seatName(QStringLiteral("^seat(0|[1-9][0-9]?)$"));
    std::uint32_t mask = 0;
    for (const QString& seat : seats) {
        const QRegularExpressionMatch match = seatName.match(seat);
        if (!match.hasMatch())
            continue;
        const int index = match.captured(1).toInt();
        // Numbers 32 to 99 pass the pattern but cannot be shifted into 32 bits, so they are
        // skipped.
        if (index < 32)
            mask |= std::uint32_t{1} << index;
    }
    return mask;
}

}  // namespace LoginSeats
