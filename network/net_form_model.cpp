/*
 * Computes what the control network window shows, keeping two parsed plane-network stores:
 * NetAdjust for the whole text, which the there-and-back table reads, and LoopNet for the closure
 * of a hand-made loop. Both go through ParsedStore, so a text that NetworkTextRefusal rejects
 * becomes an empty store and a notice rather than values. The station helpers read the raw text
 * directly, without a store. The table formats the merged distance and height-difference rows and
 * judges each height pair against k·√D. The closure maps names to LoopNet indices and formats the
 * traverse closure against the angular limit. Saving first prepares the TRAVNET folder, then moves
 * ProjectDir to the saved file's folder.
 */
#include "network/net_form_model.h"

#include <cmath>
#include <filesystem>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/plane_geometry.h"
#include "network/network_text_parser.h"
#include "network/pair_lookups.h"
#include "network/traverse_closure.h"
#include "records/station_blocks.h"

namespace {

// A refused text parses as no text, so that no value computed from it is shown.
std::unique_ptr<TplaneNetAdjust> ParsedStore(const std::vector<std::string>& lines, std::string& refusal) {
    refusal = NetworkTextRefusal(lines);
    // The store is always made and parsed, even for a refused text, so a caller that replaces an
    // older store finds no points in it.
    auto net = TNetAdjust::CreateFromLines<TplaneNetAdjust>(refusal.empty() ? lines
                                                                           : std::vector<std::string>());
    // ParseObservations resets both lists and sets their merge flags itself: HeightDiffs is always
    // merged and Distances follows MergePairs. MergePairs below is therefore what makes distance
    // rows come merged.
    net->Distances.merge = true;
    net->HeightDiffs.merge = true;
    net->MergePairs = true;
    net->ParseObservations();
    return net;
}

std::string PointName(const TplaneNetAdjust& net, std::int32_t p) {
    // An index outside the point list, such as -1 for a name that is no point, gives an empty cell
    // instead of reading past the list.
    if (p < 0 || static_cast<std::size_t>(p) >= net.NetPointNames.size()) return std::string();
    return net.NetPointNames[static_cast<std::size_t>(p)];
}

// A binary fraction such as 0.5 - 0.54 lands a hair beyond the limit it equals in
// millimetres; that hair must not fail the pair.
constexpr double LimitSlackMm = 1e-9;

}  // namespace

void TnetFormModel::SetProjectDir(const std::string& folder) {
    ProjectFolder = folder;
    ProjectDir = folder;
}

std::string TnetFormModel::LoadNetworkText(const std::vector<std::string>& lines) {
    std::string refusal;
    // NetAdjust is replaced even when the text is refused, so nothing from an earlier text stays
    // visible.
    NetAdjust = ParsedStore(lines, refusal);
    return refusal;
}

std::vector<std::string> TnetFormModel::FillStationCombos(const std::vector<std::string>& lines) {
    std::vector<std::string> stations;
    ListNetworkStations(lines, stations);
    return stations;
}

std::vector<std::string> TnetFormModel::ListStationPoints(const std::vector<std::string>& block) {
    std::vector<std::string> names;
    for (const std::string& line : block) {
        if (IsBlankText(line)) continue;
        // A comma line, as the parser reads it: a point named with a blank ("P 1") is one name.
        const TtxtElmor fields(line, ',');
        // Only the first field counts; the kind and value fields of the line are ignored here.
        const std::string name = fields.Item(0);
        // Names are compared with ASCII letters folded, and the first spelling met is the one
        // kept: "p1" then "P1" lists only "p1".
        bool seen = false;
        for (const std::string& n : names)
            if (SameTextAscii(n, name)) {
                seen = true;
                break;
            }
        if (!seen) names.push_back(name);
    }
    return names;
}

std::vector<std::string> TnetFormModel::StationBlock(const std::vector<std::string>& lines,
                                                     const std::string& station) {
    return ExtractStationBlock(lines, station);
}

TangleDistanceTexts TnetFormModel::DistancesAndAngle(const std::vector<std::string>& block,
                                                     const std::string& backsight,
                                                     const std::string& station,
                                                     const std::string& foresight) {
    TangleDistanceTexts out;
    const TKorviPoints points = ParseNetworkObservations(block, coor_3{0.0, 0.0, 0.0}, -1.0);
    // Each index is -1 when the name is not a parsed point, and every box that needs such a point
    // stays unset.
    const int s = IndexOfKorviPoint(points, station);
    const int b = IndexOfKorviPoint(points, backsight);
    const int f = IndexOfKorviPoint(points, foresight);
    const auto at = [&points](int i) -> const TKorviPoint& { return points[static_cast<std::size_t>(i)]; };

    // toBack stays default unless station and backsight were both found. The angle below is
    // computed only when b is also found, so it then holds the station-to-backsight inverse, whose
    // x is the distance and y the direction.
    coor_2 toBack;
    if (s >= 0 && b >= 0) {
        toBack = KorviPointsInverse(at(s), at(b));
        out.backDistance = FloatToStrFmt(toBack.x, 12, 4);
    }
    if (b >= 0 && f >= 0) out.sideDistance = FloatToStrFmt(KorviPointsInverse(at(b), at(f)).x, 12, 4);
    if (s >= 0 && f >= 0) {
        const coor_2 toFore = KorviPointsInverse(at(s), at(f));
        out.foreDistance = FloatToStrFmt(toFore.x, 12, 4);
        // The angle runs from the backsight direction to the foresight direction: fore minus back,
        // wrapped by Normalize2Pi, then written as d.mmss with 5 decimals.
        if (b >= 0) out.angle = RadToDmsText(Normalize2Pi(toFore.y - toBack.y), 5);
    }
    return out;
}

std::string TnetFormModel::LevellingKRefusal(const std::string& kText) {
    // Read as 0, it would fail every pair that does not close exactly.
    return IsNumberText(kText) ? std::string() : std::string(LevellingKNotNumber);
}

std::string TnetFormModel::ThereAndBackTitle(bool distanceMode) {
    return distanceMode ? "高差" : "距离";
}

std::vector<std::vector<std::string>> TnetFormModel::ThereAndBackRows(
    bool distanceMode, const std::string& kText, const std::vector<std::string>& memoLines,
    std::string* refusal) {
    std::vector<std::vector<std::string>> rows;
    // refuse stores the notice when a refusal string was given and returns rows, which is still
    // empty at every place it is called.
    const auto refuse = [&](std::string why) {
        if (refusal) *refusal = std::move(why);
        return rows;
    };
    if (refusal) refusal->clear();
    // k is checked before any load, so a bad k in height mode neither loads the text nor changes
    // NetAdjust.
    if (!distanceMode) {
        std::string why = LevellingKRefusal(kText);
        if (!why.empty()) return refuse(std::move(why));
    }
    // A store that already has points is reused as it stands; memoLines is read only when there is
    // no store or an empty one.
    if (!NetAdjust || NetAdjust->PointCount == 0) {
        std::string why = LoadNetworkText(memoLines);
        if (!why.empty()) return refuse(std::move(why));
    }
    const TplaneNetAdjust& net = *NetAdjust;

    if (!distanceMode) {
        const double k = StrToFloatSafe(kText);
        const TDistanceData& data = net.HeightDiffs;
        for (std::size_t i = 0; i < data.values.size() && i < data.pairs.size(); ++i) {
            const onearray& c = data.values[i];
            // Both standard errors must be positive. Column 5 is negative while a row holds one
            // measurement, so only pairs measured from both ends with nonzero errors get a row.
            if (c.size() < 6 || !(c[3] > 0.0 && c[5] > 0.0)) continue;
            const TpairPoint pair = data.pairs[i];
            // Column 2 runs first to second and column 4 second to first, so a good pair has
            // opposite signs and their sum is the misclosure in millimetres: 1.2000 and -1.1990
            // give d = 1.0.
            const double d = (c[4] + c[2]) * 1000.0;
            const double D = PairDistance(net.Distances, pair.p1, pair.p2, 0, false);
            // D comes in metres and the limit in millimetres. With k = 40 and D = 250 the limit is
            // 40·√0.25 = 20, so d = 1.0 is marked "√" and d = 20.5 is marked "×".
            const double limit = k * std::sqrt(D / 1000.0);
            rows.push_back({std::fabs(d) - limit > LimitSlackMm ? "×" : "√", PointName(net, pair.p1),
                            PointName(net, pair.p2), FloatToStrFmt(c[2], 12, 4),
                            FloatToStrFmt(c[4], 12, 4), FloatToStrFmt(d, 12, 1),
                            FloatToStrFmt(D, 12, 3)});
        }
        return rows;
    }

    const TDistanceData& data = net.Distances;
    for (std::size_t i = 0; i < data.values.size() && i < data.pairs.size(); ++i) {
        const onearray& c = data.values[i];
        // A distance row needs both ends measured: column 2 at the pair's second point and column
        // 4 at its first, each positive.
        if (c.size() < 6 || !(c[2] > 0.0 && c[4] > 0.0)) continue;
        const TpairPoint pair = data.pairs[i];
        const double h = PairHeightDiff(net.HeightDiffs, pair.p1, pair.p2, 0);
        // The difference is first-end minus second-end in millimetres: 123.4567 at the first point
        // and 123.4552 at the second give 1.5. The height cell is blank when PairHeightDiff
        // reports NoHeightDiff.
        rows.push_back({std::string(), PointName(net, pair.p1), PointName(net, pair.p2),
                        FloatToStrFmt(c[2], 12, 4), FloatToStrFmt(c[4], 12, 4),
                        FloatToStrFmt((c[4] - c[2]) * 1000.0, 12, 1),
                        h == NoHeightDiff ? std::string() : FloatToStrFmt(h, 12, 3)});
    }
    return rows;
}

std::string TnetFormModel::LevellingGradeK(int item) {
    static const char* const k[] = {"10", "25", "40", "60"};
    // Items outside 0 to 3 give an empty text.
    if (item < 0 || item > 3) return std::string();
    return k[item];
}

std::uint8_t TnetFormModel::PlaneGradeCode(int item) {
    static const std::uint8_t codes[] = {2, 25, 3, 4, 5};
    if (item < 0 || item > 4) return 3;  // the window's default grade
    return codes[item];
}

std::vector<std::string> TnetFormModel::MakeLoopNet(const std::vector<std::string>& lines,
                                                   std::string* refusal) {
    std::string why;
    // As with NetAdjust, a refused text still replaces LoopNet, here with an empty store whose
    // empty point list is returned.
    LoopNet = ParsedStore(lines, why);
    if (refusal) *refusal = why;
    return LoopNet->NetPointNames;
}

std::optional<TclosureTexts> TnetFormModel::Closure(const std::vector<std::string>& loopNames,
                                                    int gradeItem) const {
    if (!LoopNet) return std::nullopt;
    oneArrayInt list;
    for (const std::string& cell : loopNames) {
        const std::string name = Trim(cell);
        if (name.empty()) continue;
        // A name that is not a point enters the list as -1; LoopClosure decides what becomes of
        // it.
        list.push_back(LoopNet->IndexOfPoint(UpperAscii(name)));
    }
    // The walk reads entries 0, 1 and the last two, and the known points at both ends.
    if (list.size() < 3) return std::nullopt;
    const std::optional<TtraverseClosure> closure = LoopNet->LoopClosure(list);
    if (!closure) return std::nullopt;

    TclosureTexts out;
    // Rho turns the radian misclosure into arcseconds. within compares these unrounded seconds,
    // not the two-decimal text.
    out.faSeconds = closure->fa * Rho;
    // The limit is taken for the list size minus two, so a list of five names uses 3.
    out.limitSeconds = AngleClosureLimit(PlaneGradeCode(gradeItem), static_cast<int>(list.size()) - 2);
    out.within = AngleClosureWithin(out.faSeconds, out.limitSeconds);
    out.fa = FloatToStrFmt(out.faSeconds, 12, 2);
    out.limit = FloatToStrFmt(out.limitSeconds, 12, 1);
    // The coordinate and height misclosures are turned from metres into millimetres: fx = 0.0123
    // shows as 12.3.
    out.fx = FloatToStrFmt(closure->fx * 1000.0, 12, 1);
    out.fy = FloatToStrFmt(closure->fy * 1000.0, 12, 1);
    out.fh = FloatToStrFmt(closure->fh * 1000.0, 12, 1);
    return out;
}

std::string TnetFormModel::PrepareSave(bool createTravnet) const {
    // The error_code overloads keep filesystem failures from throwing. A folder that cannot be
    // made is simply absent, and ProjectDir is returned either way.
    if (createTravnet && !ProjectFolder.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(ProjectFolder, ec)) {
            const std::string travnet = JoinPath(ProjectFolder, TravnetFolderName, "");
            if (!std::filesystem::exists(travnet, ec)) std::filesystem::create_directory(travnet, ec);
        }
    }
    return ProjectDir;
}

bool TnetFormModel::SaveLines(const std::string& path, const std::vector<std::string>& lines) {
    if (!WriteLinesFile(path, lines)) return false;
    // ProjectDir moves only after a successful write, so a failed save leaves the next dialog
    // where it was.
    ProjectDir = std::filesystem::path(path).parent_path().string();
    return true;
}
