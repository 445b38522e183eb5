#pragma once

#include "foundation/value_types.h"
#include "instrument/inst_params.h"
#include "instrument/theodolite_server.h"

#include <memory>
#include <string>
#include <vector>

// What the instrument module shares with the whole program: the current driver and the
// prism list. Created by the main window and handed to what needs it.
struct TInstrumentState {
    // The one driver in use, or empty. Whoever replaces or frees it must make sure no
    // operation is running on it (TTheodoliteServer::InUse false) and that no measuring run
    // keeps it: no run, or a paused run that let it go (TMeasRun::LetDriverChange).
    std::unique_ptr<TTheodoliteServer> CurrentDriver;
    // Prism ids and their corrections (x longitudinal, y transverse, z vertical, mm);
    // entry k of one belongs to entry k of the other.
    std::vector<std::string> PrismNames;
    coor_3s PrismCorrections;
};

// The prism list from the lines of instParam.txt (prism lines from index 4 on).
inline void LoadPrismList(const std::vector<std::string>& paramLines, TInstrumentState& state)
{
    LoadPrismList(paramLines, state.PrismNames, state.PrismCorrections);
}

// Corrections of a prism of the shared list, looked up without letter case.
inline coor_3 PrismCorrection(const TInstrumentState& state, const std::string& name)
{
    return PrismCorrection(state.PrismNames, state.PrismCorrections, name);
}
