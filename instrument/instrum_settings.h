#pragma once
// What the instrument settings window does, apart from its widgets: its controls as plain
// values, instParam.txt and library lines read into them, the lines written back,
// connecting and disconnecting, the tests with their calibrations, and the prism list it
// hands to the rest of the program. The window moves these values to and from its boxes.

#include "foundation/value_types.h"
#include "instrument/driver_factory.h"
#include "instrument/inst_params.h"
#include "instrument/instrument_state.h"
#include "platform/clock.h"

#include <optional>
#include <string>
#include <vector>

namespace instrum {

// A drop-down list: its items and the selected one (-1: nothing selected).
struct TChoiceList {
    TarrString items;
    int index = -1;

    std::string Text() const;
    // Position of text among the items; -1 when absent.
    int Find(const std::string& text, bool caseSensitive) const;
    // Selects text, adding it as an item first when it is not listed: a configured value
    // that no list offers must still be written back as it was.
    void SelectAdding(const std::string& text, bool caseSensitive);
};

struct TInstrumControls {
    TChoiceList maker;            // ComboBox7
    TChoiceList model;            // ComboBox6
    TChoiceList serial;           // ComboBox8
    int measureMode = 2;          // RadioGroup2
    std::string prismConstant = "0";  // Edit13, mm
    std::string ppm = "0";            // Edit12
    // Instrument fields 6 and 7 as last read; kept, never handed to a driver.
    std::string heldDistanceWait;
    std::string heldFullTurnTime;

    std::string port = "COM1";    // ComboBox5
    std::string baud = "19200";   // ComboBox1
    std::string byteSize = "8";   // ComboBox2
    int parity = 0;               // ComboBox3: 0 none, 1 odd, 2 even
    std::string stopBits = "1";   // ComboBox4, shown and stored only
    std::string replyTimeout = "5";  // Edit10, seconds
};

inline constexpr int ParityCount = ParityItemCount;
inline constexpr int ModeCount = MeasureModeCount;

// ---- filling the boxes

void FillMakerCombo(TInstrumControls& c);
// The models of the chosen maker, the first selected.
void FillModelCombo(TInstrumControls& c);
// The library's serial numbers of the chosen maker and model (one empty item when there are
// none), the first selected.
void FillSerialCombo(TInstrumControls& c, const std::string& programDir);

// A library line into the mode, corrections, held times and port fields.
void ApplyLibraryEntry(TInstrumControls& c, const TLibraryEntry& entry);

// instParam.txt's lines into the controls: makers; the port line; maker, model, serial
// number, measuring mode, prism constant, ppm and times of the instrument line. The window
// shows the settings in use: no library line is consulted, since instParam.txt is written
// at every close that writes one and so is never older. lines is empty when there is no
// file (the design defaults stay). The prism rows of a file with at least five lines, else
// nothing (the table keeps its rows). A parity or mode field that holds no whole number of
// its box leaves that box as it was, and notice (when given) gets the first such line's
// notice (PortLineNumbersRefusal, InstrumentLineNumbersRefusal); empty when there is none.
std::optional<std::vector<TPrismLine>> LoadSettings(TInstrumControls& c, const std::vector<std::string>& lines,
                                                    const std::string& programDir, std::string* notice = nullptr);

// What a library line may do to the port boxes: the instrument the window opened with is
// the one in use, whose port the window opened with is never older than its library line;
// the port boxes differing from what the window last filled in is a port the user set.
struct TPortKeeping {
    std::string brand, model, serialNumber;  // the instrument in use
    TPortLine inUse;                          // its port, as the window opened
    TPortLine filled;                         // the port boxes as the window last filled them
};

// The instrument and the port the controls show, taken as the window opens.
TPortKeeping PortKeepingOf(const TInstrumControls& c);

// 编号 chosen: the library line of the instrument the boxes name fills the mode, the
// corrections and the held times. Its port fields fill the port boxes only for another
// instrument than the one in use and only while the user has set no port since they were
// last filled: the instrument in use gets the port it opened with back, and a port the
// user set stays. False when the library has no line for it (nothing changes); false too
// when a number field of its line holds no number it can be, with that line's notice in
// refusal (LoadFromLibrary), and nothing changes.
bool ChooseLibraryInstrument(TInstrumControls& c, const std::string& programDir, TPortKeeping& keeping,
                             std::string* refusal = nullptr);

// The boxes show the driver's maker, model and serial number. A model that is not listed
// (a SET instrument names itself) keeps the configured model the driver was made for; a
// serial number that is not listed is added.
void SelectCurrentInstrument(TInstrumControls& c, const TTheodoliteServer& driver, const std::string& programDir);

// ---- the lines written

std::string BuildPortLine(const TInstrumControls& c);
// The times come from the driver, or 500 and 1000 without one.
std::string BuildInstrumentLine(const TInstrumControls& c, const TTheodoliteServer* driver);
// Version, caption, port line, instrument line, one line per prism row.
std::vector<std::string> GetSettingsLines(const TInstrumControls& c, const TTheodoliteServer* driver,
                                          const std::vector<TPrismLine>& prismRows);

struct TLibrarySave {
    bool written = false;
    std::string unreadable;  // INSTLIB.TXT, when it is there but could not be read: kept as it is
    std::string unwritten;   // INSTLIB.TXT, when the line was due but could not be written
    explicit operator bool() const noexcept { return written; }
};

// Replaces or appends the library line of the instrument the line describes: its own
// brand, model and serial number fields (the boxes it was built from) pick the line, so
// an instrument that names itself differently from its box is still found. Only for a
// connected driver with a serial number (else nothing is due and nothing is told). A
// library that is there but cannot be read whole is not written: written from nothing it
// would lose every other instrument's line.
TLibrarySave SaveToInstrumentLibrary(const std::string& programDir, const TTheodoliteServer* driver,
                                     const std::string& instrumentLine, const std::string& portLine);
inline constexpr char InstLibUnreadableNotice[] = "读取仪器库失败！\r";
inline constexpr char InstLibFailedNotice[] = "保存仪器库失败！\r";

// The prism table's rows as the shared prism list; unreadable corrections are 0 (the
// window refuses such a table first: PrismTableRefusal).
void RebuildPrismList(const std::vector<TPrismLine>& rows, std::vector<std::string>& names, coor_3s& corrections);

// The first correction of the table that is not a number: its table row (1 on), its
// column (1 longitudinal, 2 transverse, 3 vertical) and the notice naming both.
struct TPrismCellRefusal {
    int row = 0;
    int column = 0;
    std::string notice;  // "棱镜表第2行横向改正数必须是数字!"
};
std::optional<TPrismCellRefusal> PrismTableRefusal(const std::vector<TPrismLine>& rows);
// The same for the prism lines of instParam.txt (line 4 on, each the table row the window
// would show it as): the notice, empty when every correction is a number or blank.
std::string PrismLinesRefusal(const std::vector<std::string>& paramLines);

// ---- connecting

// The factory's settings from the boxes. False with the conversion message when the baud
// rate, byte size or time-out is not a whole number, and with PrismConstantNotNumber or
// PpmNotNumber when a constant is neither a number nor blank (blank is 0). The time-out is
// kept in one byte, so it is clamped to 0..255 s rather than wrapped.
bool ConnectSettings(const TInstrumControls& c, TInstrumentSettings& instrument, TPortSettings& port,
                     std::string& error);

struct TConnectOutcome {
    bool started = false;     // false: a number box was refused; nothing changed
    std::string error;        // the refusal or the factory's error text
    std::string resultText;   // Edit6
    bool connected = false;   // LblInst drawn green: the port is open and the instrument answered
    std::string labelText;    // LblInst: the model box text
};

// Replaces the current driver by a connected one for the boxes' instrument; a connected
// driver's serial number is added to the serial box and selected. A port that opens with no
// answering instrument behind it keeps its driver but reports ConnectNoAnswerText.
TConnectOutcome Connect(TInstrumControls& c, TInstrumentState& state, const TDriverServices& services,
                        const TDriverCatalog& catalog);

struct TDisconnectOutcome {
    bool done = false;        // false: there was no driver, nothing shown
    bool ok = false;
    std::string resultText;   // "已断开仪器" or "断开仪器失败！"
};

// Disconnects and frees the current driver. A driver still held by an operation is not
// freed under it: that counts as a failure.
TDisconnectOutcome Disconnect(TInstrumentState& state);

// ---- tests and calibration

enum class TTestKind { Angles, Distance, Face, Command, Batch };

struct TTestResult {
    std::string reply;     // Edit6
    std::string hz;        // Edit5, 6 decimals
    std::string v;         // Edit9, 6 decimals
    std::string slope;     // Edit11, 4 decimals, corrected
};

// The distance wait from a measured distance's duration: 1.05 times it, halves to even,
// at most 5000 ms.
std::int32_t DistanceWaitFromElapsed(double elapsedMs);
// The face-change time from its duration, halves to even, at most 10000 ms.
std::int32_t FaceChangeFromElapsed(double elapsedMs);

// The result shown when a distance or face-change test failed.
inline constexpr char TestFailedText[] = "测试失败，保留原等待时间";

// Runs one test on the driver and reads the results. Distance and face change set the
// driver's waits from their durations on the driver's clock; when the distance or face
// change failed (no reply, an error code, the user's No) the waits stay as they were and
// the result is TestFailedText with no values. A batch sends its non-empty lines trimmed,
// at least 0.5 s apart.
TTestResult RunInstrumentTest(TTheodoliteServer& driver, TTestKind kind, const std::string& command,
                              const std::vector<std::string>& batch);

TTestResult ReadTestResult(TTheodoliteServer& driver);

}  // namespace instrum
