#pragma once
// A station data file rebuilt from the backups a measuring run leaves in its
// run folder: BAKINST.TXT with the three station header lines, and one file
// per set named <station>.B<n> (the station name, the point-list lines, then
// the set block).

#include <string>
#include <vector>

#include "records/station_file_reader.h"

// The complete station file text, or an empty list when the folder holds no
// set backup or no BAKINST.TXT, or when the assembled text cannot be read
// (readResult, when given, then tells why, naming the backup or BAKINST.TXT and its
// own line where one line is to blame; it is ok when nothing was found). A
// backup or BAKINST.TXT that is there but cannot be read whole gives an empty
// list too, never a station without it: unreadable then names that file.
//
// A set backup is a file whose extension begins with an upper-case "B" and has
// at least one more character; its number is the leading integer of the (at
// most) two characters after the "B", so B123 counts as 12. The sets follow in
// the order of their numbers; the station name and the point list come from
// the backup with the highest number. The backups hold the readings as the
// instrument gave them and the rebuilt file must too: they are read without
// corrections, which the file's own readers apply.
std::vector<std::string> RestoreStationFromBackup(const std::string& folder,
                                                  TstationReadResult* readResult = nullptr,
                                                  std::string* unreadable = nullptr);
