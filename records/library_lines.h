#pragma once
// Point records written as lines of the point coordinate library.

#include <string>
#include <vector>

#include "foundation/value_types.h"

// The header upper-cased as the first line when it is not empty, then one line
// per point: NAME,X,Y,Z,code,remark with the name upper-cased, X and Y with 4
// decimals, Z with 5, the code as an integer and the remark as it stands.
std::vector<std::string> PointsToLibraryLines(const std::string& header, const TKorviPoints& points);
