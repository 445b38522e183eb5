#pragma once
// The point coordinate library COORDLIB.TXT of a project: the coordinates of every
// station observed and its targets, one group per run, each in that station's own local
// system (station at the origin, the first target with a direction and a distance on the
// X axis). The run adds a group at its end; point learning fits a group onto the points
// measured at a new set-up.
//
// The file: the header line "ZELVO POINT COORDINATES LIB,Ver1.00", then groups, each a
// line with the station name alone followed by point lines NAME,X,Y,Z,code,remark
// (X and Y with 4 decimals, Z with 5). Point lines before the first group line form the
// unnamed group 0.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "records/observation_records.h"  // CoordLibHeader, CoordLibVersion, CoordLibFileName

namespace rondavo {

// Point codes: the tens digit marks X and Y as known, the units digit Z.
inline constexpr std::uint8_t CodeFromStation = 77;  // computed from observations, or transformed
inline constexpr std::uint8_t CodeMeasuredHere = 88; // measured at the current set-up

// One station group: its name (upper case; empty for group 0) and its points.
struct TSubNetCoord {
    std::string name;
    TKorviPoints points;
};
using TSubNetCoords = std::vector<TSubNetCoord>;

// The header line as written.
std::string CoordLibHeaderLine();

// True when the part of line before its first comma is exactly the library header. A
// UTF-8 byte-order mark in front of it is ignored; letter case counts.
bool IsCoordLibHeader(const std::string& line);

// The groups of library lines (line 0 the header). Empty when the header does not match;
// otherwise group 0 first (possibly without points). Blank lines and lines whose first
// field is empty are skipped; the remark is the rest of the line, commas and all. A point
// line whose X, Y or Z is no number (WrittenNumber) or whose code is not a whole number
// from 0 to 255 knows no coordinate: its point comes with code 0 and coordinates 0, never
// fitted nor learned, and fault, when given, names the first such line ("line 5: ...";
// empty when there is none).
TSubNetCoords CoordLibFromLines(const std::vector<std::string>& lines, std::string* fault = nullptr);

// CoordLibFromLines of the file; empty when the file does not exist. A fault names the
// file and the line.
TSubNetCoords ReadCoordLib(const std::string& fileName, std::string* fault = nullptr);

// The current station's group from the result section of its station file: the station
// at X = Y = Z = 0 (code 77), the first target with a direction and a distance on the X
// axis, targets with both get X and Y (code 70), with a height difference also Z (+7).
// Empty when the section holds no station.
TKorviPoints StationGroupFromResults(const std::vector<std::string>& resultSection);

// The whole new library text: the header, group 0's points, the new group (when it holds
// points), then groups 1 to last of the old library.
std::vector<std::string> CoordLibLines(const TSubNetCoords& old, const std::string& stationName,
                                       const TKorviPoints& stationGroup);

struct TCoordLibUpdate {
    bool written = false;
    std::string movedAside;  // where a foreign file of that name was kept; empty when none
    std::string unreadable;  // the library, when it is there but could not be read, or its
                             // file and line, when a point line holds no number there
    std::string unwritten;   // the library, when the group was due but could not go in, or
                             // the station file and line whose result holds no number
};

// Adds the group of the station file just written (stationFile) to COORDLIB.TXT in the
// project folder. Only a file that exists and holds a result section counts: the library
// is left alone otherwise. A non-empty COORDLIB.TXT whose header does not match is first
// renamed to the first free numbered name (COORDLIB.TXT1, ...), so nothing is lost;
// when it cannot be moved, nothing is written. A library that is there but cannot be
// read whole, or whose point line holds a field that is no number (written back, it
// would hold 0), is left as it is, and nothing is written; so is the library when the
// station file's result section holds no number where a value stands
// (ReadStationResults). stationName names the group (a comma in it becomes '_', or
// the group line would read as a point line); when empty, the station line of the
// result section does.
TCoordLibUpdate UpdateCoordinateLibrary(const std::string& projectDir, const std::string& stationFile,
                                        const std::string& stationName);

// The group's points with the ones of code kind 3 moved into the local system of the
// current set-up: the similarity transformation is fitted from the points of kind 3 that
// both hold under the same name (at least two; the scale only from four on, else held at
// 1), Z shifted by the mean height difference of the common points. Transformed points
// get code 77, the others 0; count is their number. When there are fewer than two common
// points, or the fit fails or gives parameters that are not finite, nothing is
// transformed: count is 0 and every point comes back with code 0.
TKorviPoints TransformGroupToStation(int& count, const TKorviPoints& local, const TKorviPoints& group);

}  // namespace rondavo
