/*
 * Turns point records into comma-joined library lines, one per point in the given order, after an
 * optional header line.
 */
#include "records/library_lines.h"

#include "foundation/number_text.h"

std::vector<std::string> PointsToLibraryLines(const std::string& header, const TKorviPoints& points) {
    std::vector<std::string> lines;
    // Room for the header line and every point.
    lines.reserve(points.size() + 1);
    if (!header.empty()) lines.push_back(UpperAscii(header));
    for (const TKorviPoint& p : points) {
        lines.push_back(UpperAscii(p.name.str()) + "," + FloatToStrFmt(p.X, 4) + "," + FloatToStrFmt(p.Y, 4) + "," +
                        FloatToStrFmt(p.Z, 5) + "," + FloatToStrFmt(p.code, 0) + "," + p.remark.str());
    }
    return lines;
}
