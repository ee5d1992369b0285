#pragma once

#include <cstdint>

#include <QString>

class QSettings;

namespace GuiDataStore {

// The control program's store of its own files.
class DsIfc {
public:
    virtual ~DsIfc() = default;

    // An empty text (and *code 0) when the store can be used.
    virtual QString open(int* code);
    // New settings object the caller owns: the user's own settings file.
    virtual QSettings* settings();

    // The stored mask of started workplaces (bit n for workplace n+1); 3 when
    // none can be read.
    virtual std::uint32_t readStartStations() = 0;
    // Stores a mask; 0 removes the record.
    virtual QString writeStartStations(std::uint32_t mask, int* code) = 0;
    virtual bool startStationsExists() = 0;
};

}  // namespace GuiDataStore
