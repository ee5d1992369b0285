/*
 * Default implementations of the binding's own operations, shared by every engine binding. The
 * workplace mask comes from seat names and starting workplaces is skipped. The service flag is
 * written straight into the engine's status block.
 */
#include "foundation/engine/OrvelqvLib.h"

#include "foundation/log/Bypass.h"
#include "foundation/engine/LoginSeats.h"
#include "foundation/engine/TerminalsCount.h"

#include <QStringList>

std::uint32_t OrvelqvLib::getStartedStationsMask() {
    return LoginSeats::stationsMask(seatSource_ ? seatSource_() : LoginSeats::currentSeats());
}

bool OrvelqvLib::StartStations(std::uint32_t) {
    Bypass::log(QStringLiteral("StartStations"));
    Bypass::ret(QStringLiteral("StartStations"));
    return false;
}

std::optional<MsgBoxData> OrvelqvLib::getCoreErrorMessage(bool) { return std::nullopt; }

QString OrvelqvLib::getStartedStationsMap() {
    // E.g. mask 5 with 12 workplaces gives "000000000101", workplace 1 being the rightmost digit;
    // rightJustified never truncates, so a wider mask keeps all its digits.
    return QString::number(getStartedStationsMask(), 2).rightJustified(terminalsCount(), QLatin1Char('0'));
}

void OrvelqvLib::SetUIStatusI() { Bypass::log(QStringLiteral("SetUIStatusI")); }

bool OrvelqvLib::setServiceEnabledDirect(bool enabled) {
    // No engine call is made: the flags are written into the block OqvStatus returns, so the
    // binding must be initialized first.
    OQV_STATUS* status = OqvStatus();
    status->ServiceEnabled = enabled ? 1 : 0;
    status->RebootPending = 0;
    return true;
}

void OrvelqvLib::setSeatSource(SeatSource source) { seatSource_ = std::move(source); }
