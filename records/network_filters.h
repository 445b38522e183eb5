#pragma once
// Two filters over a finished network observation text: its plane part, and
// the list of height differences with their distances for the levelling
// checks. Lines are split with the automatic separator, as the network text's
// own reader splits them; a line whose second field comes out empty is a
// station line.

#include <string>
#include <vector>

// The text without the height-difference ("H") lines of its station blocks;
// the settings and known-point lines before the first station line stay. A
// text without a station line comes back unchanged.
std::vector<std::string> ReadPlaneObservations(const std::vector<std::string>& text);

// One line "station,target,height difference (5 decimals),distance km (3
// decimals)" per target that has an S or an H line, per station block, in order
// of first appearance; a later line of a kind replaces the earlier value, a
// missing kind gives 0. No lines for a text without a station line.
std::vector<std::string> ReadHeightObservations(const std::vector<std::string>& text);
