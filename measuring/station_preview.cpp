/*
 * Turns the result section's text lines into a two-level preview tree. Each result line becomes
 * one node, labelled with its target name and the kinds of values it holds, with a
 * "kind:value(count)" child per value. ZeroDirections then rewrites the direction and height
 * children of every node relative to one chosen node.
 */
#include "measuring/station_preview.h"

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/line_text.h"
#include "records/observation_records.h"

namespace rondavo {

namespace {

bool Filled(const std::string& field)
{
    return !field.empty();
}

std::string Value(const char* kind, const std::string& value, const std::string& count)
{
    return std::string(kind) + value + "(" + count + ")";
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The bracketed count of a value node, at most five characters.
std::string CountPart(const std::string& childText)
{
    const std::size_t at = childText.find('(');
    // At most five characters are kept from the '(' on: "(2)" stays whole, while "(123456)"
    // becomes "(1234".
    return at == std::string::npos ? std::string() : childText.substr(at, 5);
}

}  // namespace

TPreviewTree BuildStationPreview(const std::vector<std::string>& resultSection)
{
    TPreviewTree tree;
    for (const std::string& line : resultSection) {
        // Blank lines and lines starting with ResultMark are skipped.
        if (IsBlankText(line) || line.front() == ResultMark) continue;
        // Field 0 is the name, fields 1/2 the direction and its count, 3/4 the zenith angle, 5/6
        // S, and 7/8 D and H with the shared count in field 9. Example:
        // "P1,0.0000,2,90.0000,2,,,100.1,1.2,2" gives "P1:L  Z " with L, D, H and Z children, each
        // with count (2).
        const std::vector<std::string> f = SplitToList(line, ',', 10);
        TPreviewNode node;
        node.text = f[0] + ":";
        if (Filled(f[1])) {
            node.children.push_back(Value("L:", f[1], f[2]));
            node.text += "L ";
        }
        // D and H appear only together, and both take their count from field 9.
        if (Filled(f[7]) && Filled(f[8])) {
            node.children.push_back(Value("D:", f[7], f[9]));
            node.children.push_back(Value("H:", f[8], f[9]));
            node.text += " ";
        }
        if (Filled(f[3])) {
            node.children.push_back(Value("Z:", f[3], f[4]));
            node.text += "Z ";
        }
        if (Filled(f[5])) {
            node.children.push_back(Value("S:", f[5], f[6]));
            node.text += "S";
        }
        tree.push_back(std::move(node));
    }
    return tree;
}

double PreviewNodeValue(const std::string& childText)
{
    // Parses the number following the two-character kind label.
    return StrToFloatSafe(SubStrEx(childText, 3, 10), true);
}

void ZeroDirections(TPreviewTree& tree, int target)
{
    if (target < 0 || static_cast<std::size_t>(target) >= tree.size()) return;
    double d0 = -1.0;
    // Sentinels: while they stay unchanged, the chosen node had no L or no H child, and that kind
    // is left as it is.
    double h0 = -99999.0;
    for (const std::string& child : tree[static_cast<std::size_t>(target)].children) {
        if (StartsWith(child, "L:")) d0 = DmsToRad(PreviewNodeValue(child));
        if (StartsWith(child, "H:")) h0 = PreviewNodeValue(child);
    }
    // The chosen node itself becomes direction 0 and height 0.
    for (TPreviewNode& node : tree) {
        for (std::string& child : node.children) {
            if (d0 > -1.0 && StartsWith(child, "L:")) {
                // Directions are normalized after the subtraction: a reference at 350° and a
                // direction at 10° give -340°, which becomes 20°. The result is written with five
                // decimals and the count is kept.
                const double d = Normalize2Pi(DmsToRad(PreviewNodeValue(child)) - d0);
                child = "L:" + RadToDmsText(d, 5) + CountPart(child);
            } else if (h0 > -99999.0 && StartsWith(child, "H:")) {
                // Heights become differences from the chosen node's height, written with four
                // decimals.
                child = "H:" + FloatToStrFmt(PreviewNodeValue(child) - h0, 12, 4) + CountPart(child);
            }
        }
    }
}

}  // namespace rondavo
