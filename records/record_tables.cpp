/*
 * Turns a station data file's lines into the cell-block tables described in record_tables.h. Each
 * public builder reads the station into a Station (points, header, sets) through ReadStation and
 * writes the shared header block through Begin. It then writes one run of rows per set, each
 * closed by SetSeparator, and ends with summary blocks. Set rows come straight from the raw
 * records. The direction and zenith summaries recompute station values from the observation views,
 * the distance summary always uses statuses up to 10, and the total-station summary copies the
 * file's own result section.
 */
#include "records/record_tables.h"

#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/line_text.h"
#include "records/observation_views.h"
#include "records/set_reduction.h"

namespace {

using Lines = std::vector<std::string>;
using Cells = std::vector<std::string>;

constexpr char ArcSecond[] = "\"";

struct Station {
    Lines points;
    TstnHeader header;
    TstnSurveydata data;
};

// Reads the station; false (with the reason in readResult) when it cannot be read.
bool ReadStation(const Lines& lines, Station& st, TstationReadResult* readResult) {
    // The result is copied out before the ok check, so a caller still learns why a read failed;
    // the header is read only for stations that parsed.
    const TstationReadResult r = LinesToStation(lines, st.points, st.data, false);
    if (readResult != nullptr) *readResult = r;
    if (!r.ok) return false;
    ReadStationHeader(st.header, lines);
    return true;
}

std::string Num(double value, int decimals) { return FloatToStrFmt(value, decimals); }
std::string Shortest(double value) { return FloatToStrFmt(value, 0, 0); }
// Any non-zero status, from 1 to 255, gives the same "#", so a table row cannot tell a flagged
// observation from a discarded one.
std::string Mark(std::uint8_t status) { return status != 0 ? "#" : ""; }
// Sets are numbered from 1 while k counts from 0: k = 2 with status 3 gives "#3".
std::string SetNumber(const Tgeneral1Set& set, std::size_t k) {
    return Mark(set.status) + IntText(static_cast<long long>(k) + 1);
}
// Counts are shown in parentheses: 4 becomes "(4)"; the string form wraps text already taken from
// the result section.
std::string Count(const std::string& text) { return "(" + text + ")"; }
std::string Count(std::int32_t n) { return Count(IntText(n)); }

void Row(Lines& out, const Cells& cells) { out.push_back(JoinList(cells, ",")); }

enum class Layout { Angles, Distances };

// Writes a 4-row, 7-column block. Date and start time come from the first set and end time from
// the last; with no sets those cells carry only their labels. The Distances layout narrows the
// record, instrument and number cells so that columns 5 to 7 can hold the prism constant and ppm.
void HeaderBlock(Lines& out, const std::string& title, const Station& st, Layout layout) {
    const TstnHeader& h = st.header;
    std::string date, start, end;
    if (!st.data.empty()) {
        date = DateText(st.data.front().startTime);
        start = TimeText(st.data.front().startTime);
        end = TimeText(st.data.back().endTime);
    }
    // Block head "[rows,cols"; the block's last cell line must end in "]", which both branches
    // below do.
    out.push_back("[4,7");
    out.push_back("-1,1,1,7," + title);
    out.push_back("2,1,1,2,日期:" + date);
    out.push_back("2,3,1,1,天气:" + h[10].str());
    out.push_back("2,4,1,2,开始时间:" + start);
    out.push_back("2,6,1,2,结束时间:" + end);
    out.push_back("3,1,1,2,测站名:" + h[12].str());
    out.push_back("3,3,1,2,观测:" + h[8].str());
    const std::string instrument = h[1].str() + h[2].str();
    if (layout == Layout::Angles) {
        out.push_back("3,5,1,3,记录:" + h[9].str());
        out.push_back("4,1,1,3,仪器:" + instrument);
        out.push_back("4,4,1,2,编号:" + h[3].str());
        out.push_back("4,6,1,2,角度单位:d.ms]");
    } else {
        out.push_back("3,5,1,2,记录:" + h[9].str());
        out.push_back("4,1,1,2,仪器:" + instrument);
        out.push_back("4,3,1,2,编号:" + h[3].str());
        out.push_back("4,5,1,1,测距常数:");
        out.push_back("4,6,1,1," + h[6].str() + "mm");
        out.push_back("4,7,1,1," + h[7].str() + "ppm]");
    }
}

Lines Begin(const Station& st, const std::string& title, Layout layout, bool withStationLine) {
    Lines out;
    // The optional title line comes before the header block, so it sits outside every block.
    if (withStationLine) out.push_back("," + st.header[12].str());
    HeaderBlock(out, title, st, layout);
    return out;
}

// A one-cell block spanning all 7 columns, written after every set even when the set gave no rows
// of the table's kind.
void SetSeparator(Lines& out) {
    out.push_back("[1,7");
    out.push_back("1,1,1,7,]");
}

std::string Name(const Station& st, std::int32_t id) { return PointNameOfId(st.points, id); }

int FacePos(const TgeneralSurvey& r) { return ReadingsPerFace(r); }
// Face left's first zenith reading is taken at index nH, and face right's at FacePos + nH, one
// face's block further on.
double ZenithLeft(const TgeneralSurvey& r) { return ReadingAt(r, r.nH); }
double ZenithRight(const TgeneralSurvey& r) { return ReadingAt(r, FacePos(r) + r.nH); }

// Mean of the slope distance readings of both faces that were taken (above 0):
// a reading of 0 is one the instrument never gave. 0 when none was taken.
double DistanceMean(const onearray& readings) {
    double sum = 0.0;
    int used = 0;
    for (double v : readings) {
        if (v > 0.0) {
            sum += v;
            ++used;
        }
    }
    return used > 0 ? sum / used : 0.0;
}

double CorrectedMean(double mean, const Tgeneral1Set& set, const TgeneralSurvey& r, const TstnHeader& h) {
    // The negated test also sends a NaN mean to 0, so a target without any taken reading shows 0
    // instead of a corrected value.
    if (!(mean > 0.0)) return 0.0;
    // The header texts for the coefficient, prism constant (mm) and ppm are parsed again on every
    // call, in the parameter order CorrectSlopeDistance expects.
    return CorrectSlopeDistance(mean, StrToFloatSafe(h[5].str()), set.temperature, set.pressure, r.temperature,
                                r.pressure, StrToFloatSafe(h[6].str()), StrToFloatSafe(h[7].str()),
                                r.prismCorrection.x);
}

// The readings in `count` cells, "#" before the first; missing ones left empty.
void ReadingCells(Cells& cells, const onearray& readings, std::size_t count, std::uint8_t status) {
    for (std::size_t i = 0; i < count; ++i) {
        std::string cell = i < readings.size() ? Shortest(readings[i]) : std::string();
        if (i == 0) cell = Mark(status) + cell;
        cells.push_back(std::move(cell));
    }
}

}  // namespace

// The set rows show every record with directions, whatever its status. Only the closing summary
// depends on includeFlagged, through BuildDirectionRounds.
std::vector<std::string> DirectionRecordTable(const std::vector<std::string>& lines, bool includeFlagged,
                                              bool withStationLine, TstationReadResult* readResult) {
    Station st;
    if (!ReadStation(lines, st, readResult)) return {};
    Lines out = Begin(st, "方向观测记录表", Layout::Angles, withStationLine);
    out.push_back(std::string("测回号,方向点名,正镜方向值,倒镜方向值,2C值(") + ArcSecond + "),正倒镜均值,归零方向值");

    for (std::size_t k = 0; k < st.data.size(); ++k) {
        const Tgeneral1Set& set = st.data[k];
        bool first = true;
        double zero = 0.0;
        for (const TgeneralSurvey& r : set.targets) {
            // Records without directions are skipped and so can never become the set's zero
            // direction.
            if (r.nH == 0) continue;
            const coor_2 lr = FirstDirectionPair(r);
            const double mean = DirectionMean(lr.x, lr.y);
            const std::string m = Mark(r.statusH);
            std::string reduced;
            // The first record with directions is the zero. Its reduced cell is a fixed text
            // without the mark; later rows are reduced against its mean.
            if (first) {
                zero = mean;
                reduced = "0.00000";
            } else {
                reduced = m + Num(ReducedDirection(mean, zero), 6);
            }
            // The set number appears only on a set's first row. The mark goes before the face-left
            // value and the mean but not before face right.
            Row(out, {first ? SetNumber(set, k) : std::string(), Name(st, r.id), m + Num(lr.x, 5), Num(lr.y, 5),
                      Num(TwoC(lr.x, lr.y), 1), m + Num(mean, 6), reduced});
            first = false;
        }
        SetSeparator(out);
    }

    out.push_back("[2,7");
    out.push_back("1,1,1,2,测站方向平差值");
    out.push_back("1,3,1,2,测站：" + st.header[12].str());
    out.push_back("2,2,1,1,方向点名");
    out.push_back("2,3,1,1,方向值(dms)");
    out.push_back("2,4,1,1,测回数]");
    TDirsvydatas view = BuildDirectionRounds(includeFlagged, st.data);
    for (const TIntFloat2& t : StationDirectionValues(view)) {
        // Empty first and last cells keep the summary rows at seven columns, with the point name
        // in column 2 under its heading.
        Row(out, {"", Name(st, t.key), Num(t.value, 6), Count(t.count), "", "", ""});
    }
    return out;
}

std::vector<std::string> ZenithRecordTable(const std::vector<std::string>& lines, bool includeFlagged,
                                           bool withStationLine, TstationReadResult* readResult) {
    Station st;
    if (!ReadStation(lines, st, readResult)) return {};
    Lines out = Begin(st, "天顶距观测记录表", Layout::Angles, withStationLine);

    for (std::size_t k = 0; k < st.data.size(); ++k) {
        const Tgeneral1Set& set = st.data[k];
        bool first = true;
        for (const TgeneralSurvey& r : set.targets) {
            if (r.nV == 0) continue;
            // The set heading and column titles are written only once a record with zenith angles
            // turns up, so a set without any gives just its separator.
            if (first) {
                Row(out, {"测回号:", SetNumber(set, k), "", "仪器高度:", Num(set.instHeight, 4), "", ""});
                out.push_back(std::string("方向点名,正镜天顶距,倒镜天顶距,指标差(") + ArcSecond +
                              "),正倒镜均值,棱镜高(m),");
                first = false;
            }
            const double zl = ZenithLeft(r), zr = ZenithRight(r);
            const std::string m = Mark(r.statusV);
            Row(out, {Name(st, r.id), m + Num(zl, 5), Num(zr, 5), Num(IndexError(zl, zr), 1),
                      m + Num(ZenithMean(zl, zr), 6), Num(TargetHeightOf(r), 4), ""});
        }
        SetSeparator(out);
    }

    out.push_back("[2,7");
    out.push_back("1,1,1,2,测站天顶距平差值");
    out.push_back("1,3,1,2,测站：" + st.header[12].str());
    out.push_back("2,1,1,1,方向点名");
    out.push_back("2,2,1,1,天顶距");
    out.push_back("2,3,1,1,测回数]");
    // Groups follow target ids in order of first occurrence, so the summary lists targets in the
    // order they were first observed.
    for (const TIntFloat2& t : StationZenithValues(BuildZenithByTarget(includeFlagged, st.data))) {
        Row(out, {Name(st, t.key), Num(t.value, 6), Count(t.count), "", "", "", ""});
    }
    return out;
}

// includeFlagged is ignored here: the summary always uses BuildDistanceByTarget(false, ...), that
// is statuses up to 10 only.
std::vector<std::string> DistanceRecordTable(const std::vector<std::string>& lines, bool /*includeFlagged*/,
                                             bool withStationLine, TstationReadResult* readResult) {
    Station st;
    if (!ReadStation(lines, st, readResult)) return {};
    Lines out = Begin(st, "斜距观测记录表", Layout::Distances, withStationLine);

    for (std::size_t k = 0; k < st.data.size(); ++k) {
        const Tgeneral1Set& set = st.data[k];
        bool first = true;
        for (const TgeneralSurvey& r : set.targets) {
            if (r.nS == 0) continue;
            if (first) {
                // Unlike the angle tables, this set number carries no status mark.
                Row(out, {"测回号:", IntText(static_cast<long long>(k) + 1), "", "仪器温度:",
                          Num(set.temperature, 1) + "℃", "仪器气压:", Num(set.pressure, 1) + "hpa"});
                first = false;
            }
            // Face 3 takes both faces' slope readings in array order, so the six cells hold face
            // left's readings before face right's.
            const onearray readings = DistanceReadings(r, 3);
            Cells cells{Name(st, r.id)};
            ReadingCells(cells, readings, 6, r.statusS);
            Row(out, cells);
            const double mean = DistanceMean(readings);
            const std::string m = Mark(r.statusS);
            // The second row holds the raw mean, the target's weather, the prism's longitudinal
            // correction and the mean after CorrectSlopeDistance.
            Row(out, {"", m + Num(mean, 4), Num(r.temperature, 1) + "℃", Num(r.pressure, 1) + "hpa",
                      Num(r.prismCorrection.x, 1) + "mm", "斜距:", m + Num(CorrectedMean(mean, set, r, st.header), 4)});
        }
        SetSeparator(out);
    }

    out.push_back("[2,7");
    out.push_back("1,1,1,2,测站斜距平差值");
    out.push_back("1,3,1,2,测站：" + st.header[12].str());
    out.push_back("2,1,1,1,方向点名");
    out.push_back("2,2,1,1,斜距");
    out.push_back("2,3,1,1,测回数]");
    for (const TIntFloat2& t : StationDistanceValues(BuildDistanceByTarget(false, st.data))) {
        Row(out, {Name(st, t.key), Num(t.value, 4), Count(t.count), "", "", "", ""});
    }
    return out;
}

// Each target gets a description row even with no observations, then up to three rows for
// direction, zenith angle and slope distance. includeFlagged is unused; the summaries are copied
// from the file.
std::vector<std::string> TotalStationRecordTable(const std::vector<std::string>& lines, bool /*includeFlagged*/,
                                                 bool withStationLine, TstationReadResult* readResult) {
    Station st;
    if (!ReadStation(lines, st, readResult)) return {};
    Lines out = Begin(st, "全站仪观测记录表", Layout::Distances, withStationLine);

    for (std::size_t k = 0; k < st.data.size(); ++k) {
        const Tgeneral1Set& set = st.data[k];
        Row(out, {"测回号:", IntText(static_cast<long long>(k) + 1), "仪器高度:", Num(set.instHeight, 4), "仪器温压:",
                  Num(set.temperature, 1) + "℃", Num(set.pressure, 1) + "hpa"});
        bool firstDirection = true;
        double zero = 0.0;
        for (const TgeneralSurvey& r : set.targets) {
            // Absent kinds are padded with empty cells so the description row keeps seven columns.
            Cells target{Name(st, r.id)};
            if (r.nV > 0) {
                target.insert(target.end(), {"镜高:", Num(TargetHeightOf(r), 4)});
            } else {
                target.insert(target.end(), {"", ""});
            }
            if (r.nS > 0) {
                target.insert(target.end(), {"镜常数:", Num(r.prismCorrection.x, 1) + "mm",
                                             Num(r.temperature, 1) + "℃", Num(r.pressure, 1) + "hpa"});
            } else {
                target.insert(target.end(), {"", "", "", ""});
            }
            Row(out, target);

            if (r.nH > 0) {
                const coor_2 lr = FirstDirectionPair(r);
                const double mean = DirectionMean(lr.x, lr.y);
                const std::string m = Mark(r.statusH);
                std::string reduced;
                // Records without directions do not use up the zero, as in the direction table.
                if (firstDirection) {
                    zero = mean;
                    reduced = "0.00000";
                    firstDirection = false;
                } else {
                    reduced = m + Num(ReducedDirection(mean, zero), 6);
                }
                Row(out, {"方向值", m + Num(lr.x, 5), Num(lr.y, 5), "2C:", Num(TwoC(lr.x, lr.y), 1) + ArcSecond,
                          m + Num(mean, 6), reduced});
            }
            if (r.nV > 0) {
                const double zl = ZenithLeft(r), zr = ZenithRight(r);
                const std::string m = Mark(r.statusV);
                Row(out, {"天顶距", m + Num(zl, 5), Num(zr, 5), "i:", Num(IndexError(zl, zr), 1) + ArcSecond, "",
                          m + Num(ZenithMean(zl, zr), 6)});
            }
            if (r.nS > 0) {
                const onearray readings = DistanceReadings(r, 3);
                const double mean = DistanceMean(readings);
                const std::string m = Mark(r.statusS);
                Cells cells{"斜距"};
                // Four reading cells plus the name, the mean and the corrected mean make seven
                // cells.
                ReadingCells(cells, readings, 4, r.statusS);
                cells.push_back(m + Num(mean, 4));
                cells.push_back(m + Num(CorrectedMean(mean, set, r, st.header), 4));
                Row(out, cells);
            }
        }
        SetSeparator(out);
    }

    Lines results;
    const Lines section = ResultSectionLines(lines);
    // Starts at 1 to skip the section's first line and drops blank lines.
    for (std::size_t i = 1; i < section.size(); ++i) {
        if (!IsBlankText(section[i])) results.push_back(section[i]);
    }

    out.push_back("[2,7");
    out.push_back("1,1,1,2,测站平差值");
    out.push_back("1,3,1,2,测站：" + st.header[12].str());
    out.push_back("2,1,1,1,方向点名");
    out.push_back("2,2,1,1,方向值");
    out.push_back("2,3,1,1,测回数");
    out.push_back("2,4,1,1,天顶距");
    out.push_back("2,5,1,1,测回数");
    out.push_back("2,6,1,1,斜距");
    out.push_back("2,7,1,1,测回数]");
    for (const std::string& line : results) {
        // A comma line: a target named with a blank ("P 1") is one field.
        const Lines f = SplitToList(line, FieldSep, 10);
        // Each result line must split into at least ten fields. Fields 0 to 6 give name,
        // direction, zenith angle and slope distance with their counts; 7 to 9 feed the second
        // block.
        Row(out, {f[0], f[1], Count(f[2]), f[3], Count(f[4]), f[5], Count(f[6])});
    }

    out.push_back("[2,7");
    out.push_back("1,1,1,7,测站：" + st.header[12].str());
    out.push_back("2,1,1,1,方向点名");
    out.push_back("2,2,1,1,方向值");
    out.push_back("2,3,1,1,测回数");
    out.push_back("2,4,1,1,平距");
    out.push_back("2,5,1,1,高差");
    out.push_back("2,6,1,1,测回数]");
    for (const std::string& line : results) {
        const Lines f = SplitToList(line, FieldSep, 10);
        Row(out, {f[0], f[1], Count(f[2]), f[7], f[8], Count(f[9]), ""});
    }
    return out;
}
