#pragma once

#include "foundation/value_types.h"
#include "instrument/theodolite_server.h"

#include <optional>
#include <string>
#include <vector>

// instParam.txt (the instrument, port and prism settings in use) and INSTLIB.TXT (one line
// per instrument ever connected), both in the program's folder: UTF-8, CR LF, fields
// separated by ",".

inline constexpr char InstParamVersion[] = "1.3.1";
inline constexpr char InstParamFileName[] = "instParam.txt";
inline constexpr char InstLibFileName[] = "INSTLIB.TXT";
inline constexpr char InstParamCaption[] = "仪器通信与棱镜参数:";
// Items of the parity box and of the measuring modes: a field naming another is no setting.
inline constexpr int ParityItemCount = 3;
inline constexpr int MeasureModeCount = 3;
// Prism id of a target aimed by hand.
inline constexpr char ManualPrismId[] = "=";

// Splits a settings line into at least minCount fields: at the commas when the line holds
// one (so a serial number or prism id with a blank stays whole), else at the separator
// found in the line (a semicolon line reads like a comma line).
std::vector<std::string> SplitParamLine(const std::string& line, int minCount);

// Line 2 of instParam.txt; fields as written (the callers convert them).
struct TPortLine {
    std::string port;          // "COM2"
    std::string baud;          // "115200"
    std::string byteSize;      // "7" or "8"
    std::string parity;        // item index: "0" none, "1" odd, "2" even
    std::string stopBits;      // "1" or "2", shown only; connections use one stop bit
    std::string replyTimeout;  // seconds
};

// Line 3 of instParam.txt.
struct TInstrumentLine {
    std::string brand;
    std::string model;
    std::string serialNumber;
    std::string measureMode;    // "0", "1", "2"
    std::string prismConstant;  // mm, as typed
    std::string ppm;            // as typed
    std::string distanceWait;   // ms
    std::string fullTurnTime;   // ms
};

// Lines 4 and on: prism id and its corrections in mm, as text (empty reads as 0).
struct TPrismLine {
    std::string id;
    std::string longitudinal;
    std::string transverse;
    std::string vertical;
};

// Every field is written with ',' and line breaks as '_' (RepairFieldText), so a typed text
// (a port name, a serial number, a prism id "1,2") reads back as one field.
std::string BuildPortLine(const TPortLine& p);
std::string BuildInstrumentLine(const TInstrumentLine& i);
std::string BuildPrismLine(const TPrismLine& p);
// Missing fields read as empty text.
TPortLine ParsePortLine(const std::string& line);
TInstrumentLine ParseInstrumentLine(const std::string& line);
TPrismLine ParsePrismLine(const std::string& line);

// Brand, model and serial as text, measuring mode from the leading digits, corrections by
// the tolerant reader (unreadable gives 0: DistanceConstantsRefusal and
// InstrumentLineNumbersRefusal tell that first).
TInstrumentSettings InstrumentSettingsFromLine(const TInstrumentLine& i);

// The notice for a number field of these files that holds no number it can be: file, line
// (1 on), meaning, what it must be ("instParam.txt第4行测量模式必须是0到2的整数!").
std::string ParamNumberNotice(const std::string& fileName, int lineNumber, const std::string& meaning,
                              const std::string& wanted);
// The whole-number fields the readers take as they are: the parity (0 to 2); the measuring
// mode (0 to 2) and the two waits (any whole number, raised to their minimums where used).
// A blank field reads 0 as these files always read; letters would have read 0 too (parity
// none, the manual-input mode). The notice for the first field that is neither, or empty.
std::string PortLineNumbersRefusal(const TPortLine& p, const std::string& fileName, int lineNumber);
std::string InstrumentLineNumbersRefusal(const TInstrumentLine& i, const std::string& fileName, int lineNumber);
// Blank or a mode's index.
bool IsMeasureModeField(const std::string& field);

inline constexpr char PrismConstantNotNumber[] = "测距加常数必须是数字!";
inline constexpr char PpmNotNumber[] = "乘常数必须是数字!";
// The notice for a prism constant or ppm that is neither a number nor blank (blank is none);
// empty when both may be used. Read as 0, letters would lengthen or shorten every distance
// unseen.
std::string DistanceConstantsRefusal(const std::string& prismConstant, const std::string& ppm);

// The six lines used when instParam.txt is missing; never written back.
std::vector<std::string> DefaultInstParamLines();

// Version, caption, port line, instrument line, one line per prism.
std::vector<std::string> BuildInstParamLines(const TPortLine& port, const TInstrumentLine& instrument,
                                             const std::vector<TPrismLine>& prisms);

// The lines of instParam.txt in programDir, or the built-in lines when there is no such
// file or it cannot be read (fromFile tells which; unreadable that it is there all the same).
std::vector<std::string> ReadInstParamLines(const std::string& programDir, bool* fromFile = nullptr,
                                            bool* unreadable = nullptr);

// ---- the prism list

// From the prism lines of instParam.txt (index 4 on): every line, an empty one too, adds its
// id and corrections.
void LoadPrismList(const std::vector<std::string>& paramLines, std::vector<std::string>& names,
                   coor_3s& corrections);

// Corrections of a prism, looked up without letter case ("b1" finds "B1"); {0, 0, 0} for an
// unknown prism.
coor_3 PrismCorrection(const std::vector<std::string>& names, const coor_3s& corrections,
                       const std::string& name);

// ---- the instrument library

// 14 fields: the 8 instrument fields, then the 6 port fields.
struct TLibraryEntry {
    TInstrumentLine instrument;
    TPortLine port;
};

std::string BuildLibraryLine(const std::string& instrumentLine, const std::string& portLine);
TLibraryEntry ParseLibraryLine(const std::string& line);

// Serial numbers of the lines with this brand and model (exact text), file order, repeats
// kept; empty when there is no library.
TarrString ListLibrarySerials(const std::string& programDir, const std::string& brand,
                              const std::string& model);

// Index in lines of the first non-empty line with this brand, model and serial number
// (exact text); -1 when none.
int FindInLibrary(const std::vector<std::string>& lines, const std::string& brand,
                  const std::string& model, const std::string& serialNumber);

// The library line of that instrument, parsed; nothing when there is none, and nothing with
// the line's notice in refusal when one of its number fields holds no number it can be
// (InstrumentLineNumbersRefusal, PortLineNumbersRefusal, naming INSTLIB.TXT and the line).
std::optional<TLibraryEntry> LoadFromLibrary(const std::string& programDir, const std::string& brand,
                                             const std::string& model, const std::string& serialNumber,
                                             std::string* refusal = nullptr);
