#pragma once
// How one station's observations are held in memory: the raw record of one
// target in one set, the set, the station, the station header, the per-kind
// records that the views, the reduction and the checks work on, and the status
// and kind codes. Plain records, copied by value.
//
// Units: angles packed d.mmss unless a field says otherwise; distances and
// heights metres; prism corrections millimetres; temperatures degrees C;
// pressures hPa.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value_types.h"

// ---- status and kind codes ---------------------------------------------------

inline constexpr std::uint8_t StatusNormal = 0;
inline constexpr std::uint8_t StatusOverLimitAccepted = 10;
inline constexpr std::uint8_t StatusRemeasureWanted = 210;
inline constexpr std::uint8_t StatusOverLimit = 254;
inline constexpr std::uint8_t StatusDiscarded = 255;

inline constexpr std::uint8_t KindDirection = 1;
inline constexpr std::uint8_t KindZenith = 2;
inline constexpr std::uint8_t KindDistance = 3;

// A status takes part in a view or reduction when it is at most 10, or at most
// 254 when flagged observations are included; 255 never does.
constexpr bool IsUsableStatus(std::uint8_t status, bool includeFlagged) noexcept {
    return includeFlagged ? status <= StatusOverLimit : status <= StatusOverLimitAccepted;
}

struct TStatusColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const TStatusColor&, const TStatusColor&) = default;
};

// Display colour of a status: 0 black, 10 lime green, 210 blue, 254 fuchsia,
// 255 red; any other byte (a hand-edited file) shows grey.
TStatusColor StatusColor(std::uint8_t status) noexcept;

// ---- file marks, folder and file names -------------------------------------

inline constexpr char FieldSep = ',';
inline constexpr char ItemSep = ':';
inline constexpr char StationMark = '*';
inline constexpr char RoundMark = '=';
inline constexpr char TargetMark = '+';
inline constexpr char ResultMark = '@';

inline constexpr char ControlDirName[] = "CONTROL";
inline constexpr char SurveyDirName[] = "SURVEY";
inline constexpr char SurveyBackupDirName[] = "SVYBAK";
inline constexpr char NetworkDirName[] = "TRAVNET";
inline constexpr char BackupHistoryFileName[] = "BAKHIST.TXT";
inline constexpr char SettingsFileName[] = "SVYPARAMS.TXT";
inline constexpr char CoordLibFileName[] = "COORDLIB.TXT";
inline constexpr char BackupStationFileName[] = "BAKINST.TXT";
inline constexpr char CoordLibHeader[] = "ZELVO POINT COORDINATES LIB";
inline constexpr char CoordLibVersion[] = "Ver1.00";
inline constexpr char NameSepUnderscore = '_';
inline constexpr char NameSepTilde = '~';

// ---- raw records -------------------------------------------------------------

// One target observed in one set. With n = nH + nV + nS the reading array holds
// 2n + 1 values:
//   0 .. nH-1            face-left directions
//   nH .. nH+nV-1        face-left zenith angles
//   nH+nV .. n-1         face-left slope distances
//   n .. 2n-1            the same three blocks in face right
//   2n                   the target height
// A reading not taken is 0.
struct TgeneralSurvey {
    std::int32_t id = 0;           // position of the target's name in the station point list
    std::uint8_t statusH = 0;
    std::uint8_t statusV = 0;
    std::uint8_t statusS = 0;
    std::uint8_t nH = 0;           // readings per face
    std::uint8_t nV = 0;
    std::uint8_t nS = 0;
    onearray readings;
    float pressure = 0.0f;         // target-side weather when the distance was taken
    float temperature = 0.0f;
    ShortText<255> prismLabel;
    coor_3 prismCorrection;        // x longitudinal, y transverse (eccentric), z vertical; mm
};

// n = nH + nV + nS: the readings of one face.
constexpr int ReadingsPerFace(const TgeneralSurvey& r) noexcept { return int(r.nH) + int(r.nV) + int(r.nS); }

// The status byte of a kind (KindDirection, KindZenith, KindDistance); normal for another kind.
constexpr std::uint8_t StatusOfKind(const TgeneralSurvey& r, std::uint8_t kind) noexcept {
    if (kind == KindDirection) return r.statusH;
    if (kind == KindZenith) return r.statusV;
    return kind == KindDistance ? r.statusS : StatusNormal;
}

// Reading i, or 0 when the array is too short for it (a record built by hand).
inline double ReadingAt(const TgeneralSurvey& r, int i) noexcept {
    return i >= 0 && static_cast<std::size_t>(i) < r.readings.size() ? r.readings[static_cast<std::size_t>(i)] : 0.0;
}

// The last element of the reading array.
inline double TargetHeightOf(const TgeneralSurvey& r) noexcept {
    return r.readings.empty() ? 0.0 : r.readings.back();
}

// A zero-filled record with a reading array of the right length whose last
// element is the target height.
TgeneralSurvey NewTargetRecord(std::int32_t id, std::uint8_t nH, std::uint8_t nV, std::uint8_t nS,
                               double targetHeight);

struct Tgeneral1Set {
    float instHeight = 0.0f;
    float pressure = 0.0f;         // what the instrument reported at the end of the set
    float temperature = 0.0f;
    float prismConstant = 0.0f;    // mm
    float ppm = 0.0f;
    float atmosA = 0.0f;
    float atmosB = 0.0f;           // 10000 times the coefficient
    double startTime = 0.0;        // days since 1899-12-30
    double endTime = 0.0;
    std::uint8_t status = 0;
    std::vector<TgeneralSurvey> targets;  // observation order, the closing record last
};

// The closing record of a set closed on its starting target: the id of the
// set's first record with directions, one direction per face, everything else 0.
// Id 0 when the set has no record with directions.
TgeneralSurvey NewClosingRecord(const Tgeneral1Set& set);

// All sets of one station in the order observed.
using TstnSurveydata = std::vector<Tgeneral1Set>;

// Station header fields 0..12: 0 survey kind ("CONTROL"), 1 make, 2 model,
// 3 serial number, 4 atmospheric A, 5 atmospheric B, 6 prism constant (mm),
// 7 ppm (numbers as text), 8 observer, 9 recorder, 10 weather, 11 unused by the
// station files, 12 station name.
using TstnHeader = std::array<ShortText<255>, 13>;

// Name of target id in the station point list; empty for an id outside 1..N
// (item 0 is the station itself, not a target).
std::string PointNameOfId(const std::vector<std::string>& points, std::int32_t id);

// ---- per-kind records (built by the views) --------------------------------------

struct Tdirsvyvalue {
    std::int32_t id = 0;
    std::int32_t setIndex = 0;
    std::int32_t obsIndex = 0;     // record index within the set
    double left = 0.0;
    double right = 0.0;
    double result = 0.0;           // face mean, then the reduced direction
};
using TDirSvy1Set = std::vector<Tdirsvyvalue>;
// One entry per set with more than one usable direction: not indexed by set.
using TDirsvydatas = std::vector<TDirSvy1Set>;

// A zenith angle or a slope distance of one target in one set.
struct TZsvyvalue {
    std::int32_t id = 0;
    std::int32_t setIndex = 0;
    std::int32_t obsIndex = 0;
    double left = 0.0;             // -1 for a face without a reading
    double right = 0.0;
    double result = 0.0;           // mean zenith (d.mmss) or index error (") or mean distance (m)
    double instHeight = 0.0;
    double targetHeight = 0.0;
};
using TZsvy1pnt = std::vector<TZsvyvalue>;   // one target, all sets
using TZsvydatas = std::vector<TZsvy1pnt>;   // one group per target id

struct TZDvalue {
    std::int32_t id = 0;
    std::int32_t setIndex = 0;
    std::int32_t obsIndex = 0;
    float instHeight = 0.0f;
    float targetHeight = 0.0f;
    double zenith = 0.0;           // mean zenith angle (d.mmss)
    double slopeDistance = 0.0;    // corrected mean (m)
    double horizDistance = 0.0;
    double heightDiff = 0.0;       // target mark above station mark
};
using Tzdvalues = std::vector<TZDvalue>;
using Tzdsvydatas = std::vector<Tzdvalues>;

// One observation picked out by a check or by the user: view coordinates
// (view entry, element) or, once converted, set coordinates (set, record).
struct TsvydataLocation {
    std::int32_t group = 0;
    std::int32_t member = 0;
    std::uint8_t status = 0;
};
using TsvydataLocations = std::vector<TsvydataLocation>;
