#pragma once
// The station data file, read back (the format is described in
// records/station_file_writer.h).
//
// Every field must hold what the writer puts there. A real-valued field holds a
// number (WrittenNumber: the writer's "+Inf"/"-Inf" too in the single-precision
// fields of heights and weather); a weather field (set or target) may also hold
// "Nan", no weather, its distances as measured. Text that is no number, a blank
// field and a missing one are no number, except the header's four instrument
// constants, blank when the station was saved without an instrument: 0. Integer
// fields (statuses, ids, counts) and the set times must be readable; a byte
// field above 255 is an error. A broken field, a text cut inside a set or
// target block, and a text that is no station file at all stop the reading: the
// result names the source and the line, and the caller's records are left
// exactly as they were.

#include <string>
#include <vector>

#include "records/observation_records.h"

struct TstationReadResult {
    bool ok = false;
    std::string message;  // empty when ok; otherwise "<source>, line <n>: <what>"
    int line = 0;         // 1-based line of the failure; 0 when no single line is to blame
    std::string what;     // the failure alone, without source and line
};

// Reads the station line, the four instrument constants of the header line, the
// point list (item 0 the station name; a name's position is its target id) and
// every set. Only the first direction and zenith reading of each face come back.
// applyCorrections (the backup restore): slope distances above 0 are corrected
// for weather, prism and instrument constants, and directions for the eccentric
// offset of the prism. source names the text in messages (a file name).
// On success points and data are replaced; on failure neither is touched.
TstationReadResult LinesToStation(const std::vector<std::string>& lines, std::vector<std::string>& points,
                                  TstnSurveydata& data, bool applyCorrections, const std::string& source = {});

// Header fields 12 (station line) and 0 to 10 (the three lines after it) from
// the first station line of the text; unchanged when there is none. Field 11 is
// never touched.
void ReadStationHeader(TstnHeader& header, const std::vector<std::string>& lines);

// Header fields from the first four lines, whatever the first character of
// line 0 is; field 10 is the first field of line 3. Unchanged with fewer than
// four lines.
void ReadLeadingStationHeader(TstnHeader& header, const std::vector<std::string>& lines);

// The result section: the first line from line 1 on that begins with "@", and
// every line after it; empty when there is none.
std::vector<std::string> ResultSectionLines(const std::vector<std::string>& lines);

// ResultSectionLines of the file; empty when the file does not exist.
std::vector<std::string> LoadStationResults(const std::string& fileName);

// The fault of one result line that a reader would take as 0, empty when there is
// none: a filled value is a number (WrittenNumber) and a filled count a whole number;
// a direction whose count is filled has its value, and a horizontal distance its
// height difference.
std::string ResultLineFault(const std::string& line);

// LoadStationResults with every result line checked (ResultLineFault; blank lines hold
// no target). A line the writer never writes stops the reading: the section is empty
// and the result names the file and the line. A missing file or one without a result
// section gives an empty section and ok.
TstationReadResult ReadStationResults(const std::string& fileName, std::vector<std::string>& section);

// Loads the file and reads it with LinesToStation and ReadStationHeader. On
// failure (also when the file cannot be read) nothing is changed.
TstationReadResult ReadStationFile(const std::string& fileName, std::vector<std::string>& points,
                                   TstnHeader& header, TstnSurveydata& data, bool applyCorrections);
