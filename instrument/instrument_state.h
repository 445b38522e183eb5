#pragma once

#include "foundation/value_types.h"
#include "instrument/theodolite_server.h"

#include <memory>
#include <string>
#include <vector>

// What the instrument module shares with the whole program: the current driver and the
// prism list. Created by the main window and handed to what needs it.
struct TInstrumentState {
    // The one driver in use, or empty. Whoever replaces or frees it must make sure no
    // operation is running on it (no measuring run, TTheodoliteServer::InUse false).
    std::unique_ptr<TTheodoliteServer> CurrentDriver;
    // Prism ids and their corrections (x longitudinal, y transverse, z vertical, mm);
    // entry k of one belongs to entry k of the other.
    std::vector<std::string> PrismNames;
    coor_3s PrismCorrections;
};
