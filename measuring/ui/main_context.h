#pragma once
// What every handler group of the main window works with: the window (to find components
// by name), the module states, the dialogs and the clock. The main window owns all of it
// and hands this to each group it creates.

#include <functional>

#include "instrument/driver_factory.h"
#include "instrument/instrument_state.h"
#include "measuring/main_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

class QWidget;

namespace rondavo {

class TSafeMessageBox;

struct TMainContext {
    QWidget* form = nullptr;
    TRondavoState* state = nullptr;
    TInstrumentState* instrument = nullptr;
    // Questions of the UI thread; also safe from the measuring thread (it is the safe box).
    IDialogs* dialogs = nullptr;
    TSafeMessageBox* safeBox = nullptr;
    IClock* clock = nullptr;
    TDriverServices driverServices;  // what a new driver asks and waits through
    TDriverCatalog catalog;          // the drivers the factory can make
    // Asked while a measuring run exists, before the current driver may be replaced or
    // freed (connecting, the instrument settings window): true when the run is paused and
    // has let go of it (TMeasRun::LetDriverChange), false while the run holds it.
    std::function<bool()> letDriverChange;
};

// Connecting or the instrument settings window must leave the current driver alone: a run
// that is not paused keeps it (a paused one is asked to let go of it, and does), or an
// operation holds it now.
inline bool DriverMustStay(const TMainContext& ctx)
{
    const bool runKeepsIt = ctx.state->Run.RunExists() && !(ctx.letDriverChange && ctx.letDriverChange());
    const TTheodoliteServer* driver = ctx.instrument->CurrentDriver.get();
    return runKeepsIt || (driver && driver->InUse());
}

}  // namespace rondavo
