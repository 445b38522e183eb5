#pragma once
// The data page's preview of a stored station: one node per target of the station file's
// result section, with its direction (L), horizontal distance and height difference (D, H),
// zenith (Z) and slope distance (S) below it, each with its count in brackets; and
// "方向置零", which re-reduces the shown directions (and height differences) to one target.
// Only the texts change, never a file.

#include <string>
#include <vector>

namespace rondavo {

struct TPreviewNode {
    std::string text;                   // "A:L Z S"
    std::vector<std::string> children;  // "L:12.34560(4)", ...
};
using TPreviewTree = std::vector<TPreviewNode>;

// The tree of a result section (its "@" station line makes no node).
TPreviewTree BuildStationPreview(const std::vector<std::string>& resultSection);

// The value of a value node: the leading number of its text from the third character on,
// at most 10 characters.
double PreviewNodeValue(const std::string& childText);

// Re-reduces the tree to the target node at index target (-1: nothing happens).
void ZeroDirections(TPreviewTree& tree, int target);

}  // namespace rondavo
