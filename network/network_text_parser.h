#pragma once
// Free operations on the network observation text (the parser itself is
// TplaneNetAdjust::CollectPointNames / ParseObservations, plane_net_store.h).
#include <string>
#include <vector>

// The network text of station files in folder: per station (files of one station merged)
// a station line and its L, S and H lines, from the files' result sections. A missing file
// and one whose result section has no result line add nothing. A result line the station
// file's writer never writes (a value that is no number, ReadStationResults) would enter
// the text, or a merge, as 0: nothing is built, and refusal, when given, names the file
// and the line (empty otherwise).
std::vector<std::string> BuildNetworkText(const std::string& folder,
                                          const std::vector<std::string>& fileNames,
                                          std::string* refusal = nullptr);

// The station names of a text: every line without a comma (an empty line included),
// upper-cased, each name once (compared without regard to ASCII letter case). True when no
// station line repeats.
bool ListNetworkStations(const std::vector<std::string>& lines, std::vector<std::string>& stations);

// The notice for the first line whose numbers the parser would read as 0 from letters: the
// standard error line (its first three fields), a known point (x, y, height), or an
// observation of the kinds L, S, H and A (its value, empty or not, and its standard error).
// Its line number (1 on, empty lines counted) and the line follow. An empty field of the
// head and an empty standard error keep their own meaning and are not refused. Empty when
// every such field is a number.
std::string NetworkTextRefusal(const std::vector<std::string>& lines);
