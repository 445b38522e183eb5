/*
 * Moves instrument settings between the settings file, the instrument library and a set of
 * controls: choice lists for maker, model and serial number, plus the text fields for port and
 * distance constants. LoadSettings fills the controls from the file lines and hands back the prism
 * rows. ChooseLibraryInstrument lays a library entry over the controls, and GetSettingsLines turns
 * the controls back into file lines. ConnectSettings checks the controls and converts them into
 * driver settings for Connect, which keeps the driver in TInstrumentState. The boxes must be
 * filled in order: maker, then models, then serials, because the serials are looked up in the
 * library by the maker and model texts. RunInstrumentTest runs single requests and times them to
 * set the driver's waits.
 */
#include "instrument/instrum_settings.h"

#include "foundation/array_helpers.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace instrum {

namespace {

// A blank field is none, as the files always read; one that is no item of the box (letters,
// "5") leaves the box as it was: read as none, a port set to even parity would silently
// change. The file's line is told by PortLineNumbersRefusal.
void ApplyParity(TInstrumControls& c, const std::string& text)
{
    const std::optional<int> v = StrictInt(Trim(text));
    if (IsBlankText(text))
        c.parity = 0;
    else if (v && *v >= 0 && *v < ParityCount)
        c.parity = *v;
}

// The same for the mode: blank is the manual-input mode, as the files always read; letters
// would have been that mode too, unseen (IsMeasureModeField).
void ApplyMode(TInstrumControls& c, const std::string& text)
{
    // Like ApplyParity, a mode outside the list leaves the value it had before.
    if (IsMeasureModeField(text)) c.measureMode = LeadingInt(Trim(text));
}

// Only the parity is converted. The other port fields stay text until ConnectSettings parses them.
void ApplyPortLine(TInstrumControls& c, const TPortLine& p)
{
    c.port = p.port;
    c.baud = p.baud;
    c.byteSize = p.byteSize;
    ApplyParity(c, p.parity);
    c.stopBits = p.stopBits;
    c.replyTimeout = p.replyTimeout;
}

TPortLine PortLineOf(const TInstrumControls& c)
{
    // The parity is written back as its item index. Two built lines from the controls therefore
    // compare as equal exactly when the boxes show the same port.
    return TPortLine{c.port, c.baud, c.byteSize, IntText(c.parity), c.stopBits, c.replyTimeout};
}

TInstrumentLine InstrumentLineOf(const TInstrumControls& c, const TTheodoliteServer* driver)
{
    TInstrumentLine i;
    i.brand = c.maker.Text();
    i.model = c.model.Text();
    i.serialNumber = c.serial.Text();
    i.measureMode = IntText(c.measureMode);
    i.prismConstant = c.prismConstant;
    i.ppm = c.ppm;
    // With no driver, fixed defaults are written. With a driver, its current waits are written,
    // which includes any values set by the tests below.
    i.distanceWait = driver ? IntText(driver->DistanceWaitMs) : "500";
    i.fullTurnTime = driver ? IntText(driver->FullTurnTimeMs) : "1000";
    return i;
}

}  // namespace

// ---- TChoiceList

std::string TChoiceList::Text() const
{
    // An index of -1, or one past the list, reads as empty text. An unselected maker or model then
    // matches no library line.
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)]
                                                                 : std::string();
}

int TChoiceList::Find(const std::string& text, bool caseSensitive) const
{
    return IndexOfText(items, text, caseSensitive);
}

// An existing item is selected in place; otherwise the text is appended and selected. With items
// {""} and text "A1", the lone empty item is dropped, giving {"A1"} at index 0.
void TChoiceList::SelectAdding(const std::string& text, bool caseSensitive)
{
    index = Find(text, caseSensitive);
    if (index >= 0) return;
    // A lone empty item only stands for "no serial numbers known"; it gives way.
    if (items.size() == 1 && items[0].empty()) items.clear();
    items.push_back(text);
    index = static_cast<int>(items.size()) - 1;
}

// ---- filling the boxes

void FillMakerCombo(TInstrumControls& c)
{
    c.maker.items = InstrumentMakers;
    // The maker index is kept when the new list still holds it, and otherwise cleared to -1.
    if (c.maker.index >= static_cast<int>(c.maker.items.size())) c.maker.index = -1;
}

void FillModelCombo(TInstrumControls& c)
{
    c.model.items.clear();
    // Maker indices 0 and 1 each have a model list. Any other maker, or none, leaves the list
    // empty with index -1.
    if (c.maker.index == 0)
        c.model.items = LeicaModelList();
    else if (c.maker.index == 1)
        c.model.items = SokkiaModelList();
    // The first model is always selected, so a caller that wants a specific model must select it
    // afterwards.
    c.model.index = c.model.items.empty() ? -1 : 0;
}

void FillSerialCombo(TInstrumControls& c, const std::string& programDir)
{
    // The serials come from the library lines with the maker and model texts, so both must already
    // be chosen.
    c.serial.items = ListLibrarySerials(programDir, c.maker.Text(), c.model.Text());
    // An empty item keeps the box from being empty; SelectAdding drops it when a real serial is
    // added.
    if (c.serial.items.empty()) c.serial.items.push_back(std::string());
    c.serial.index = 0;
}

void ApplyLibraryEntry(TInstrumControls& c, const TLibraryEntry& e)
{
    // The maker, model and serial are not touched, because they are the ones used to find this
    // entry.
    ApplyMode(c, e.instrument.measureMode);
    c.prismConstant = e.instrument.prismConstant;
    c.ppm = e.instrument.ppm;
    c.heldDistanceWait = e.instrument.distanceWait;
    c.heldFullTurnTime = e.instrument.fullTurnTime;
    ApplyPortLine(c, e.port);
}

std::optional<std::vector<TPrismLine>> LoadSettings(TInstrumControls& c, const std::vector<std::string>& lines,
                                                    const std::string& programDir, std::string* notice)
{
    if (notice) notice->clear();
    // Only the first notice is kept, and the port line is checked before the instrument line. Line
    // numbers 3 and 4 are the indices 2 and 3 counted from 1.
    const auto tell = [notice](const std::string& refusal) {
        if (notice && notice->empty()) *notice = refusal;
    };
    FillMakerCombo(c);
    if (lines.size() > 2) {
        const TPortLine port = ParsePortLine(lines[2]);
        tell(PortLineNumbersRefusal(port, InstParamFileName, 3));
        ApplyPortLine(c, port);
    }
    if (lines.size() > 3) {
        const TInstrumentLine inst = ParseInstrumentLine(lines[3]);
        tell(InstrumentLineNumbersRefusal(inst, InstParamFileName, 4));
        // The brand is looked up without letter case. When it is unknown, the index becomes -1,
        // the model list stays empty, and the model read from the file becomes its only item.
        c.maker.index = c.maker.Find(inst.brand, false);
        // The model list must hold the maker's models before one is chosen, and a model
        // it does not offer is kept rather than lost.
        FillModelCombo(c);
        c.model.SelectAdding(inst.model, false);
        FillSerialCombo(c, programDir);
        // Serial numbers are matched with letter case, unlike the maker and model.
        c.serial.SelectAdding(inst.serialNumber, true);
        ApplyMode(c, inst.measureMode);
        c.prismConstant = inst.prismConstant;
        c.ppm = inst.ppm;
        c.heldDistanceWait = inst.distanceWait;
        c.heldFullTurnTime = inst.fullTurnTime;
    }
    // nullopt means the lines have no prism part at all. Five lines or more give every row from
    // index 4 on, blank ones included.
    if (lines.size() < 5) return std::nullopt;
    std::vector<TPrismLine> rows;
    for (std::size_t i = 4; i < lines.size(); ++i) rows.push_back(ParsePrismLine(lines[i]));
    return rows;
}

TPortKeeping PortKeepingOf(const TInstrumControls& c)
{
    const TPortLine port = PortLineOf(c);
    // The same port line is stored twice: once as the port in use and once as the port last filled
    // into the boxes.
    return TPortKeeping{c.maker.Text(), c.model.Text(), c.serial.Text(), port, port};
}

bool ChooseLibraryInstrument(TInstrumControls& c, const std::string& programDir, TPortKeeping& keeping,
                             std::string* refusal)
{
    std::optional<TLibraryEntry> e =
        ::LoadFromLibrary(programDir, c.maker.Text(), c.model.Text(), c.serial.Text(), refusal);
    if (!e) return false;
    const TPortLine shown = PortLineOf(c);
    // Built lines are compared, so any edit to the port boxes since the last fill counts. For
    // example, boxes showing COM3 after a fill of COM2 keep COM3 in place of the library's port.
    const bool userSetPort = ::BuildPortLine(shown) != ::BuildPortLine(keeping.filled);
    // When the instrument chosen is the one in use, its port in use replaces the library's port.
    const bool inUse = c.maker.Text() == keeping.brand && c.model.Text() == keeping.model &&
                       c.serial.Text() == keeping.serialNumber;
    if (userSetPort)
        e->port = shown;
    else if (inUse)
        e->port = keeping.inUse;
    ApplyLibraryEntry(c, *e);
    // This records what the boxes show now, so the next choice can tell user edits apart from
    // filled values.
    keeping.filled = PortLineOf(c);
    return true;
}

void SelectCurrentInstrument(TInstrumControls& c, const TTheodoliteServer& driver, const std::string& programDir)
{
    // The model text is read before the maker changes, because FillModelCombo resets the
    // selection.
    const std::string configuredModel = c.model.Text();
    c.maker.index = c.maker.Find(driver.Brand, false);
    FillModelCombo(c);
    const int listed = c.model.Find(driver.Model, false);
    if (listed >= 0)
        c.model.index = listed;
    else
        c.model.SelectAdding(configuredModel.empty() ? driver.Model : configuredModel, false);
    FillSerialCombo(c, programDir);
    c.serial.SelectAdding(driver.SerialNumber, true);
}

// ---- the lines written

std::string BuildPortLine(const TInstrumControls& c)
{
    return ::BuildPortLine(PortLineOf(c));
}

std::string BuildInstrumentLine(const TInstrumControls& c, const TTheodoliteServer* driver)
{
    return ::BuildInstrumentLine(InstrumentLineOf(c, driver));
}

std::vector<std::string> GetSettingsLines(const TInstrumControls& c, const TTheodoliteServer* driver,
                                          const std::vector<TPrismLine>& prismRows)
{
    return BuildInstParamLines(PortLineOf(c), InstrumentLineOf(c, driver), prismRows);
}

TLibrarySave SaveToInstrumentLibrary(const std::string& programDir, const TTheodoliteServer* driver,
                                     const std::string& instrumentLine, const std::string& portLine)
{
    TLibrarySave out;
    // The library is written only for a connected driver that has reported a serial number.
    // Otherwise the outcome is returned as it was built.
    if (!driver || !driver->Connected || driver->SerialNumber.empty()) return out;
    // The library key comes from the instrument line given, not from the driver's own fields.
    const TInstrumentLine own = ParseInstrumentLine(instrumentLine);
    const std::string path = JoinPath(programDir, InstLibFileName, "");
    TFileLines read = ReadLinesFile(path);
    // An unreadable library is not overwritten. Its path is returned instead.
    if (read.state == TFileRead::Unreadable) {
        out.unreadable = path;
        return out;
    }
    std::vector<std::string>& lines = read.lines;
    const std::string line = BuildLibraryLine(instrumentLine, portLine);
    const int found = FindInLibrary(lines, own.brand, own.model, own.serialNumber);
    // The first line for this instrument is replaced, so repeated saves do not add lines for it.
    if (found >= 0)
        lines[static_cast<std::size_t>(found)] = line;
    else
        lines.push_back(line);
    out.written = WriteLinesFile(path, lines);
    if (!out.written) out.unwritten = path;
    return out;
}

void RebuildPrismList(const std::vector<TPrismLine>& rows, std::vector<std::string>& names, coor_3s& corrections)
{
    // The new lists are built aside and then moved in, so names and corrections keep equal lengths
    // and are replaced together.
    std::vector<std::string> newNames;
    coor_3s newCorrections;
    for (const TPrismLine& r : rows) {
        newNames.push_back(r.id);
        newCorrections.push_back(
            coor_3{StrToFloatSafe(r.longitudinal), StrToFloatSafe(r.transverse), StrToFloatSafe(r.vertical)});
    }
    names = std::move(newNames);
    corrections = std::move(newCorrections);
}

std::optional<TPrismCellRefusal> PrismTableRefusal(const std::vector<TPrismLine>& rows)
{
    static const char* const columns[] = {"纵向改正数", "横向改正数", "竖向改正数"};
    // Cells are scanned row by row, from left to right, and the first cell that is not a number
    // and not blank is returned. Rows and columns count from 1: row index 2 with a bad transverse
    // cell gives row 3, column 2.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string* cells[] = {&rows[i].longitudinal, &rows[i].transverse, &rows[i].vertical};
        for (int c = 0; c < 3; ++c) {
            if (IsBlankOrNumberText(*cells[c])) continue;
            const int row = static_cast<int>(i) + 1;
            return TPrismCellRefusal{row, c + 1,
                                     "棱镜表第" + IntText(row) + "行" + columns[c] + "必须是数字!"};
        }
    }
    return std::nullopt;
}

std::string PrismLinesRefusal(const std::vector<std::string>& paramLines)
{
    std::vector<TPrismLine> rows;
    // The rows start at index 4 as in LoadPrismList, so the row in the notice counts prism lines,
    // not file lines.
    for (std::size_t i = 4; i < paramLines.size(); ++i) rows.push_back(ParsePrismLine(paramLines[i]));
    const std::optional<TPrismCellRefusal> refusal = PrismTableRefusal(rows);
    return refusal ? refusal->notice : std::string();
}

// ---- connecting

bool ConnectSettings(const TInstrumControls& c, TInstrumentSettings& instrument, TPortSettings& port,
                     std::string& error)
{
    error.clear();
    std::optional<int> baud, byteSize, timeout;
    const std::pair<std::optional<int>*, const std::string*> fields[] = {
        {&baud, &c.baud}, {&byteSize, &c.byteSize}, {&timeout, &c.replyTimeout}};
    // Baud, byte size and reply timeout are parsed strictly in that order. The first that fails
    // gives the error text.
    for (const auto& [value, text] : fields) {
        *value = StrictInt(*text);
        if (!*value) {
            error = ConversionErrorText(*text);
            return false;
        }
    }
    error = DistanceConstantsRefusal(c.prismConstant, c.ppm);
    if (!error.empty()) return false;

    // The outputs are reset only after every check passes, so on failure instrument and port keep
    // their values.
    instrument = TInstrumentSettings{};
    instrument.brand = c.maker.Text();
    instrument.model = c.model.Text();
    instrument.serialNumber = c.serial.Text();
    instrument.prismConstantMm = StrToFloatSafe(c.prismConstant);
    instrument.ppm = StrToFloatSafe(c.ppm);
    // The mode, parity, byte size and timeout are clamped into the ranges of their fields. For
    // example, a timeout of 300 becomes 255.
    instrument.measureMode = static_cast<std::uint8_t>(std::clamp(c.measureMode, 0, ModeCount - 1));

    port = TPortSettings{};
    port.portName = c.port;
    port.baud = *baud;
    port.byteSize = static_cast<std::uint8_t>(std::clamp(*byteSize, 0, 255));
    port.parity = static_cast<std::uint8_t>(std::clamp(c.parity, 0, ParityCount - 1));
    port.stopBits = 0;  // one stop bit, whatever the box shows
    port.replyTimeoutS = static_cast<std::uint8_t>(std::clamp(*timeout, 0, 255));
    return true;
}

TConnectOutcome Connect(TInstrumControls& c, TInstrumentState& state, const TDriverServices& services,
                        const TDriverCatalog& catalog)
{
    TConnectOutcome out;
    TInstrumentSettings instrument;
    TPortSettings port;
    if (!ConnectSettings(c, instrument, port, out.error)) return out;
    // started is set only after the settings pass. A refusal returns with started false and the
    // error filled in.
    out.started = true;

    // The driver, or its replacement, is left in state.CurrentDriver. An error from creating it is
    // reported unchanged.
    CreateInstrumentDriver(out.error, state.CurrentDriver, instrument, port, services, catalog);
    TTheodoliteServer* driver = state.CurrentDriver.get();
    if (!out.error.empty()) {
        out.resultText = out.error;
    } else if (driver && driver->Answered) {
        out.resultText = "连接成功!";
        c.serial.SelectAdding(driver->SerialNumber, true);
        driver->SetTimeouts(65535, 0, 0, 10, 1000);
    } else {
        // Nothing read from the instrument: the serial box keeps what the user chose.
        out.resultText = ConnectNoAnswerText;
        if (driver)
            driver->SetTimeouts(65535, 0, 0, 10, 1000);
    }
    // A driver counts as connected only when it both opened and answered.
    out.connected = driver && driver->Connected && driver->Answered;
    out.labelText = c.model.Text();
    return out;
}

TDisconnectOutcome Disconnect(TInstrumentState& state)
{
    TDisconnectOutcome out;
    TTheodoliteServer* driver = state.CurrentDriver.get();
    if (!driver) return out;
    out.done = true;
    // A driver still in use is neither disconnected nor freed.
    if (!driver->InUse()) {
        out.ok = driver->Disconnect();
        try {
            state.CurrentDriver.reset();
        } catch (...) {
            // Freeing the driver must not keep the window from going on.
        }
    }
    out.resultText = out.ok ? "已断开仪器" : "断开仪器失败！";
    return out;
}

// ---- tests and calibration

std::int32_t DistanceWaitFromElapsed(double elapsedMs)
{
    // A negative time reads as 0, and a margin of 5% is added before rounding. The result is
    // capped at 5000 ms: an elapsed 2000 ms gives 2100, and 6000 ms gives 5000.
    const double ms = std::nearbyint(std::max(elapsedMs, 0.0) * 1.05);
    return static_cast<std::int32_t>(std::min(ms, 5000.0));
}

std::int32_t FaceChangeFromElapsed(double elapsedMs)
{
    // No margin is added here, and the cap is 10000 ms. An elapsed 3456.4 ms gives 3456.
    const double ms = std::nearbyint(std::max(elapsedMs, 0.0));
    return static_cast<std::int32_t>(std::min(ms, 10000.0));
}

TTestResult ReadTestResult(TTheodoliteServer& driver)
{
    TTestResult r;
    r.reply = driver.Reply;
    r.hz = FloatToStrFmt(driver.GetHz(), 6);
    r.v = FloatToStrFmt(driver.GetV(), 6);
    r.slope = FloatToStrFmt(driver.GetSlopeDistance(true), 4);
    return r;
}

namespace {

TTestResult FailedTestResult()
{
    // The reply fields may still hold an earlier request's values: none of them is shown.
    TTestResult r;
    r.reply = TestFailedText;
    return r;
}

}  // namespace

TTestResult RunInstrumentTest(TTheodoliteServer& driver, TTestKind kind, const std::string& command,
                              const std::vector<std::string>& batch)
{
    // Held until the results are read, so no other caller's reply can come in between.
    TTheodoliteServer::TDriverOperation op(driver);
    // When the operation cannot be taken, nothing is sent and the failed result is returned.
    if (!op) return FailedTestResult();
    IClock& clock = driver.Clock();
    switch (kind) {
    case TTestKind::Angles:
        driver.FineAim(0.08, 0.08);
        driver.MeasureAnglesOrAsk();
        break;
    case TTestKind::Distance: {
        driver.FineAim(0.08, 0.08);
        const std::int32_t distanceWait = driver.DistanceWaitMs;
        // A wait of 1 ms keeps the driver's own wait out of the timing, so the elapsed time is the
        // instrument's time alone.
        driver.DistanceWaitMs = 1;
        const double t0 = clock.monotonicMs();
        // A distance that never came is no measure of how long one takes.
        if (!driver.MeasureDistanceOrAsk()) {
            // On failure, the wait in effect before the test is restored.
            driver.DistanceWaitMs = distanceWait;
            return FailedTestResult();
        }
        driver.DistanceWaitMs = DistanceWaitFromElapsed(clock.monotonicMs() - t0);
        break;
    }
    case TTestKind::Face: {
        const std::int32_t faceChange = driver.FaceChangeTimeMs;
        const std::int32_t fullTurn = driver.FullTurnTimeMs;
        // Both waits are set to zero so only the turn itself is timed.
        driver.FaceChangeTimeMs = 0;
        driver.FullTurnTimeMs = 0;
        const double t0 = clock.monotonicMs();
        if (!driver.ChangeFace()) {
            driver.FaceChangeTimeMs = faceChange;
            driver.FullTurnTimeMs = fullTurn;
            return FailedTestResult();
        }
        driver.FaceChangeTimeMs = FaceChangeFromElapsed(clock.monotonicMs() - t0);
        // A full turn is taken as two face changes. For example, a face change of 4000 ms gives a
        // full turn of 8000 ms.
        driver.FullTurnTimeMs = 2 * driver.FaceChangeTimeMs;
        break;
    }
    case TTestKind::Command:
        driver.Command = command;
        driver.Transact(500, 0, CaptionReceive);
        break;
    case TTestKind::Batch:
        for (const std::string& line : batch) {
            const std::string text = Trim(line);
            // Blank lines and lines made only of blanks are skipped, and nothing is sent for them.
            if (text.empty()) continue;
            driver.Command = text;
            const double t0 = clock.monotonicMs();
            driver.Transact(500, 0, CaptionReceive);
            // The instrument gets half a second per command, however fast it answered.
            for (double left = 500.0 - (clock.monotonicMs() - t0); left > 0.0;
                 left = 500.0 - (clock.monotonicMs() - t0))
                clock.sleepMs(static_cast<int>(std::min(std::ceil(left), 10.0)));
        }
        break;
    }
    // Any test that did not fail reads the reply and the angle and distance values held by the
    // driver.
    return ReadTestResult(driver);
}

}  // namespace instrum
