#pragma once
// The main window's one way from instParam.txt to the current driver: at start-up an
// offline driver that holds the instrument's identity, mode, corrections and times without
// opening a port; on request the real driver through the factory, with the prism list.

#include <string>
#include <vector>

#include "instrument/driver_factory.h"
#include "instrument/instrument_state.h"

namespace rondavo {

// Port, instrument and time settings read from instParam.txt's lines (or the built-in ones).
struct TInstParamSettings {
    TPortSettings port;
    TInstrumentSettings instrument;
    int distanceWaitMs = 500;   // at least 500
    int fullTurnTimeMs = 1000;  // at least 1000
};

// Baud rate, byte size and reply time-out must be whole numbers; otherwise error gets the
// platform's conversion message and the result is false. A time-out above 255 s is kept
// as 255 (it is held in one byte). A prism constant or ppm that is neither a number nor
// blank is refused the same way, with the instrument window's notice; so is a parity, mode
// or wait that is neither blank nor a whole number it can be, with a notice naming
// instParam.txt and the line (PortLineNumbersRefusal, InstrumentLineNumbersRefusal).
bool ParseInstParamSettings(const std::vector<std::string>& lines, TInstParamSettings& out,
                            std::string& error);

struct TConnectOutcome {
    bool parsed = false;        // false: the file refused, no driver created or replaced
    std::string error;          // the refusal, or the factory's error text
    bool connectAttempted = false;
    bool connected = false;     // the port is open and the instrument answered
    std::string label;          // "已连接" + model, LabelNoAnswer or "未连接" (after a connect attempt)
};

// ConnectInstrument: without connect, a plain offline TTheodoliteServer becomes the current
// driver; with connect, the factory replaces it and opens the port, and the prism list is
// rebuilt from every prism line (an empty line too). A prism correction that is neither a
// number nor blank refuses the connect with the instrument window's notice: driver and
// prism list stay as they were.
TConnectOutcome ConnectInstrument(TInstrumentState& instrument, const std::string& programDir,
                                  bool connect, const TDriverServices& services,
                                  const TDriverCatalog& catalog);

struct TStartupPrisms {
    bool loaded = false;   // at least one prism was read
    std::string refusal;   // the instrument window's notice for a correction that is no number
    explicit operator bool() const noexcept { return loaded; }
};

// The start-up prism list: from the prism lines of instParam.txt when that file exists,
// skipping lines that are empty after trimming. A correction that is neither a number nor
// blank refuses the file: the list is left empty, with the notice, and the file as it is.
TStartupPrisms LoadStartupPrismList(TInstrumentState& instrument, const std::string& programDir);

}  // namespace rondavo
