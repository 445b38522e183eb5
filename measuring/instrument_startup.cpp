/*
 * Turns the lines of instParam.txt into driver settings and then into the current driver. Index 2
 * holds the port line, index 3 the instrument line, and lines from index 4 on are prisms.
 * ParseInstParamSettings checks every numeric field before anything is built, so a refused file
 * leaves the driver alone. ConnectInstrument then either installs an offline driver built from the
 * settings or asks the factory for a real one and rebuilds the prism list, while
 * LoadStartupPrismList fills only the prism list at start-up.
 */
#include "measuring/instrument_startup.h"

#include <algorithm>
#include <optional>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/inst_params.h"
#include "instrument/instrum_settings.h"
#include "measuring/name_text.h"

namespace rondavo {

namespace {

std::optional<int> StrictField(const std::string& text, std::string& error)
{
    const std::optional<int> v = StrictInt(text);
    // Only the first conversion error is kept: the three port fields are all parsed, and the
    // message names the first bad text.
    if (!v && error.empty()) error = ConversionErrorText(text);
    return v;
}

// A whole-number field already checked: blank is 0.
int WholeOrZero(const std::string& text)
{
    // Trimmed before conversion; a field that gives no whole number yields 0.
    return StrictInt(Trim(text)).value_or(0);
}

// The instrument's identity, mode, corrections and times, with no port opened.
std::unique_ptr<TTheodoliteServer> OfflineDriver(const TInstParamSettings& s, const TDriverServices& services)
{
    auto driver = std::make_unique<TTheodoliteServer>("", false, 3, services);
    driver->Brand = s.instrument.brand;
    driver->Model = s.instrument.model;
    driver->SerialNumber = s.instrument.serialNumber;
    driver->MeasureMode = s.instrument.measureMode;
    driver->PrismConstantMm = s.instrument.prismConstantMm;
    driver->Ppm = s.instrument.ppm;
    driver->DistanceWaitMs = s.distanceWaitMs;
    driver->FullTurnTimeMs = s.fullTurnTimeMs;
    // Changing face is taken as half a full turn: 1000 ms gives 500 ms.
    driver->FaceChangeTimeMs = s.fullTurnTimeMs / 2;
    return driver;
}

}  // namespace

bool ParseInstParamSettings(const std::vector<std::string>& lines, TInstParamSettings& out,
                            std::string& error)
{
    error.clear();
    // A file shorter than four lines gives empty port or instrument lines instead of reading past
    // the end.
    const TPortLine port = ParsePortLine(lines.size() > 2 ? lines[2] : std::string());
    const TInstrumentLine inst = ParseInstrumentLine(lines.size() > 3 ? lines[3] : std::string());

    const std::optional<int> baud = StrictField(port.baud, error);
    const std::optional<int> byteSize = StrictField(port.byteSize, error);
    const std::optional<int> timeout = StrictField(port.replyTimeout, error);
    // All three fields are parsed before this test, and any failure stops before the distance
    // constants are looked at.
    if (!baud || !byteSize || !timeout) return false;
    // The instrument window refuses such constants at 连接 but keeps the boxes as typed when
    // it closes; read as 0 here they would shift every distance unseen.
    error = DistanceConstantsRefusal(inst.prismConstant, inst.ppm);
    if (!error.empty()) return false;
    // Letters read as 0 would be parity none, the manual-input mode, the shortest waits.
    error = PortLineNumbersRefusal(port, InstParamFileName, 3);
    // The instrument line is checked only when the port line passed, so error names one line; 3
    // and 4 are the 1-based numbers of lines[2] and lines[3].
    if (error.empty()) error = InstrumentLineNumbersRefusal(inst, InstParamFileName, 4);
    if (!error.empty()) return false;

    TInstParamSettings s;
    s.port.portName = port.port;
    s.port.baud = *baud;
    s.port.byteSize = static_cast<std::uint8_t>(*byteSize);
    // Parity passed PortLineNumbersRefusal above, so LeadingInt only turns it into its number.
    s.port.parity = static_cast<std::uint8_t>(LeadingInt(Trim(port.parity)));
    s.port.stopBits = 0;  // one stop bit, whatever the file says
    // Clamped to one byte: a time-out of 300 is stored as 255, a negative one as 0.
    s.port.replyTimeoutS = static_cast<std::uint8_t>(std::clamp(*timeout, 0, 255));

    s.instrument = InstrumentSettingsFromLine(inst);
    // Blank waits read as 0 and are lifted to the minimum: 0 becomes 500 ms here and 1000 ms for
    // the full turn; larger values stay.
    s.distanceWaitMs = std::max<int>(WholeOrZero(inst.distanceWait), 500);
    s.fullTurnTimeMs = std::max<int>(WholeOrZero(inst.fullTurnTime), 1000);
    // out is assigned only on success, so a refused file leaves the caller's settings untouched.
    out = s;
    return true;
}

TConnectOutcome ConnectInstrument(TInstrumentState& instrument, const std::string& programDir,
                                  bool connect, const TDriverServices& services,
                                  const TDriverCatalog& catalog)
{
    TConnectOutcome outcome;
    const std::vector<std::string> lines = ReadInstParamLines(programDir);
    TInstParamSettings s;
    // On a parse failure parsed stays false and the current driver is not touched.
    if (!ParseInstParamSettings(lines, s, outcome.error)) return outcome;
    // Connecting takes the prism list (the offline driver does not): letters read as 0
    // would leave every distance to that prism without its corrections.
    if (connect) {
        outcome.error = instrum::PrismLinesRefusal(lines);
        if (!outcome.error.empty()) return outcome;
    }
    outcome.parsed = true;

    if (!connect) {
        // The offline driver replaces any current driver, connected or not.
        instrument.CurrentDriver = OfflineDriver(s, services);
        return outcome;
    }

    outcome.connectAttempted = true;
    std::string errorText;
    CreateInstrumentDriver(errorText, instrument.CurrentDriver, s.instrument, s.port, services, catalog);
    const TTheodoliteServer* driver = instrument.CurrentDriver.get();
    // The port counts as open only when the factory gave no error text and the new driver reports
    // Connected.
    const bool portOpen = errorText.empty() && driver && driver->Connected;
    outcome.connected = portOpen && driver->Answered;
    // An open port with no answer reports ConnectNoAnswerText; otherwise the factory's text, which
    // is empty on success.
    outcome.error = portOpen && !outcome.connected ? std::string(ConnectNoAnswerText) : errorText;
    outcome.label = outcome.connected ? "已连接" + driver->Model
                    : portOpen        ? std::string(LabelNoAnswer)
                                      : std::string("未连接");

    // The prism list is cleared and reloaded after every connect attempt, including one whose port
    // did not open.
    instrument.PrismNames.clear();
    instrument.PrismCorrections.clear();
    LoadPrismList(lines, instrument.PrismNames, instrument.PrismCorrections);
    return outcome;
}

TStartupPrisms LoadStartupPrismList(TInstrumentState& instrument, const std::string& programDir)
{
    TStartupPrisms out;
    bool fromFile = false;
    const std::vector<std::string> lines = ReadInstParamLines(programDir, &fromFile);
    // Without a real file the prism list keeps what it held.
    if (!fromFile) return out;
    // Cleared before the refusal check, so a refused file leaves the list empty.
    instrument.PrismNames.clear();
    instrument.PrismCorrections.clear();
    out.refusal = instrum::PrismLinesRefusal(lines);
    if (!out.refusal.empty()) return out;
    // Prism lines start at index 4; unlike the rebuild at connect, blank lines are skipped here.
    for (std::size_t i = 4; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) continue;
        const TPrismLine p = ParsePrismLine(lines[i]);
        instrument.PrismNames.push_back(p.id);
        // The longitudinal, transverse and vertical corrections go into x, y and z, at the same
        // index as the prism's name.
        instrument.PrismCorrections.push_back(coor_3{StrToFloatSafe(p.longitudinal),
                                                     StrToFloatSafe(p.transverse),
                                                     StrToFloatSafe(p.vertical)});
    }
    // A file with no prism lines gives loaded false, with the list left cleared.
    out.loaded = !instrument.PrismNames.empty();
    return out;
}

}  // namespace rondavo
