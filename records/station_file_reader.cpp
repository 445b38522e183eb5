/*
 * Reads station data text into a list of point names and a list of sets, each holding its target
 * records, and reports the first fault as a message naming its 1-based line. A reader class walks
 * the lines once: it finds the station mark line, takes the instrument constants from the header
 * line after it, collects point names up to the first set or result mark, then reads set lines and
 * target blocks until the result mark. Faults are thrown as a private failure and caught in Read,
 * which writes the caller's outputs only after the whole text has been read. With corrections on,
 * slope distances are corrected and directions turned by an eccentric offset. The remaining
 * functions copy header lines into numbered header slots, cut out and check the result section,
 * and read a whole file, again changing the outputs only on success.
 */
#include "records/station_file_reader.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "foundation/angles.h"
#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/observation_views.h"
#include "records/set_reduction.h"

namespace {

// Used to recognise a record whose prism correction is entirely zero.
bool IsAllZero(const coor_3& c) { return c.x == 0.0 && c.y == 0.0 && c.z == 0.0; }

// A line starting with any of these marks opens a new part, so it can never stand in for a set,
// direction, zenith or distance line.
bool IsMark(char c) { return c == StationMark || c == RoundMark || c == TargetMark || c == ResultMark; }

// An empty line gives '\0', which matches no mark.
char FirstChar(const std::string& line) { return line.empty() ? '\0' : line.front(); }

// Header lines hold names that may carry blanks (a model "TS 30").
std::vector<std::string> SplitHeaderLine(const std::string& line, int minCount) { return SplitCommaLine(line, minCount); }

// Past the end this gives a static empty string, so a station line that ends the text reads its
// header as empty text instead of indexing out of range.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t i) {
    static const std::string empty;
    return i < lines.size() ? lines[i] : empty;
}

// Holds references to the lines and the source name, so it must not outlive them; each Read runs
// from a fresh reader.
class StationReader {
public:
    StationReader(const std::vector<std::string>& lines, bool applyCorrections, const std::string& source)
        : lines_(lines), apply_(applyCorrections), source_(source) {}

    TstationReadResult Read(std::vector<std::string>& points, TstnSurveydata& data);

private:
    // Thrown only by Fail and caught only in Read; an index of npos means the fault belongs to no
    // line and the message carries no line number.
    struct Failure {
        std::size_t index;  // 0-based line, or npos
        std::string what;
    };

    const std::vector<std::string>& lines_;
    bool apply_;
    const std::string& source_;
    // Taken from the header line and copied into every set; prismConstant_ and ppm_ and atmosB_
    // also feed the distance correction.
    float atmosA_ = 0, atmosB_ = 0, prismConstant_ = 0, ppm_ = 0;
    // Kept in step with the current set's targets: while corrections are on, each target read
    // pushes exactly one turn, so turns_[k] belongs to set.targets[k]. ReadSet clears it when a
    // new set starts.
    std::vector<double> turns_;  // eccentric turn (radians) given to each record of the current set
    // Fields of the line at hand, as views into it: one vector for the whole text.
    std::vector<std::string_view> f_, items_;

    [[noreturn]] static void Fail(std::size_t index, std::string what) { throw Failure{index, std::move(what)}; }

    // What a real-valued field may hold besides a number: the writer's texts of a value no
    // decimal text holds. A single-precision field (a height or weather typed past its
    // range) may hold "+Inf"/"-Inf"; a weather field also "Nan", no weather, so its
    // distances stay as measured like those of a weather no air has.
    enum class RealKind { Finite, Single, Weather };

    // Finite accepts only finite values; Single also accepts an infinity but not NaN; Weather
    // accepts any value the parser returns, NaN included. Anything else, or text that is no
    // number, fails at the given line.
    double Real(std::string_view field, RealKind kind, std::size_t index, const char* what) {
        const std::optional<double> v = WrittenNumber(field);
        if (v && (std::isfinite(*v) || (kind == RealKind::Single && !std::isnan(*v)) || kind == RealKind::Weather))
            return *v;
        Fail(index, QuoteForMessage(TrimBlanks(field)) + " is not a valid number for the " + what);
    }
    float Single(std::string_view field, RealKind kind, std::size_t index, const char* what) {
        return static_cast<float>(Real(field, kind, index, what));
    }
    // The header's instrument constants are blank when the station was saved without an
    // instrument: 0, as then.
    float Constant(std::string_view field, std::size_t index, const char* what) {
        // A blank field gives 0 without parsing; a filled field must hold a finite number.
        return IsBlankText(field) ? 0.0f : Single(field, RealKind::Finite, index, what);
    }

    // Out-of-range and malformed text get different messages: "300" for a byte field fails as out
    // of range (0 to 255), "3a" as not a valid integer.
    long long Int(std::string_view field, long long lo, long long hi, std::size_t index, const char* what) {
        // Blanks around the number are allowed.
        long long v = 0;
        const StrictIntStatus r = ParseStrictInt(TrimBlanks(field), lo, hi, v);
        if (r == StrictIntStatus::Ok) return v;
        const std::string text = QuoteForMessage(TrimBlanks(field));
        if (r == StrictIntStatus::OutOfRange) {
            Fail(index, text + " is out of range for the " + what + " (" + IntText(lo) + " to " + IntText(hi) + ")");
        }
        Fail(index, text + " is not a valid integer for the " + what);
    }
    std::uint8_t Byte(std::string_view field, std::size_t index, const char* what) {
        return static_cast<std::uint8_t>(Int(field, 0, 255, index, what));
    }

    void ReadPointLine(const std::string& line, std::vector<std::string>& points);
    std::size_t ReadSet(std::size_t pos, TstnSurveydata& data);
    std::size_t ReadTarget(std::size_t pos, Tgeneral1Set& set);
    const std::string& KindLine(std::size_t pos, std::size_t next, const char* kind);
};

// Items are split by the field separator and each item by the item separator; the trimmed second
// part is the point name. Items are split into items_ and parts into f_, so splitting an item does
// not overwrite the list being walked.
void StationReader::ReadPointLine(const std::string& line, std::vector<std::string>& points) {
    SplitToViews(line, std::string_view(&FieldSep, 1), 0, items_);
    for (std::string_view item : items_) {
        SplitToViews(item, std::string_view(&ItemSep, 1), 0, f_);
        if (f_.size() < 2) continue;  // an item without ':' names nothing
        points.emplace_back(TrimBlanks(f_[1]));
    }
}

// pos is the set mark line; the set line must follow it directly. If the text ends there or the
// next line is another mark, the fault is reported at the mark line. Returns the index after the
// set line.
std::size_t StationReader::ReadSet(std::size_t pos, TstnSurveydata& data) {
    const std::size_t at = pos + 1;
    if (at >= lines_.size() || IsMark(FirstChar(lines_[at]))) {
        Fail(pos, "the set line after the set mark " + QuoteForMessage(lines_[pos]) + " is missing");
    }
    // At least six fields: status, instrument height, temperature, pressure, start date-time and
    // end time.
    SplitToViews(lines_[at], std::string_view(&FieldSep, 1), 6, f_);
    const std::vector<std::string_view>& f = f_;
    Tgeneral1Set set;
    set.status = Byte(f[0], at, "set status");
    set.instHeight = Single(f[1], RealKind::Single, at, "instrument height");
    set.temperature = Single(f[2], RealKind::Weather, at, "set temperature");
    set.pressure = Single(f[3], RealKind::Weather, at, "set pressure");
    if (!TryTextToDateTime(std::string(f[4]), set.startTime)) Fail(at, QuoteForMessage(f[4]) + " is not a valid date and time");
    if (!TryTextToTime(std::string(f[5]), set.endTime)) Fail(at, QuoteForMessage(f[5]) + " is not a valid time");
    // Each set carries its own copy of the header's constants.
    set.atmosA = atmosA_;
    set.atmosB = atmosB_;
    set.prismConstant = prismConstant_;
    set.ppm = ppm_;
    data.push_back(std::move(set));
    // A new set starts with no turns, so a closing record only looks up targets of its own set.
    turns_.clear();
    return at + 1;
}

// Returns the kind line at next. When the text has ended the fault is given at the target line
// pos; when the next line is empty or a mark it is given at that line, naming the target by its
// 1-based line pos + 1.
const std::string& StationReader::KindLine(std::size_t pos, std::size_t next, const char* kind) {
    if (next >= lines_.size()) {
        Fail(pos, std::string("the text ends inside this target block: its ") + kind + " line is missing");
    }
    if (IsMark(FirstChar(lines_[next])) || lines_[next].empty()) {
        Fail(next, std::string("the ") + kind + " line of the target in line " +
                       IntText(static_cast<long long>(pos) + 1) + " is missing");
    }
    return lines_[next];
}

// readings holds one face after the other, n slots each: in a face the direction comes first, then
// the zenith angle, then the distances, and the face-right value sits n slots after its face-left
// one; the last slot is the target height. With nH = 1 and nV = 1, the zenith angles sit at 1 and
// n + 1 and the first distances at 2 and n + 2.
std::size_t StationReader::ReadTarget(std::size_t pos, Tgeneral1Set& set) {
    SplitToViews(lines_[pos], std::string_view(&FieldSep, 1), 11, f_);
    const std::vector<std::string_view>& f = f_;
    TgeneralSurvey rec;
    // The target mark is the number's sign; what follows it is the id.
    rec.id = static_cast<std::int32_t>(Int(f[0].substr(1), std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max(), pos, "target id"));
    rec.nH = Byte(f[1], pos, "direction count");
    rec.nV = Byte(f[2], pos, "zenith count");
    rec.nS = Byte(f[3], pos, "distance count");
    const int n = ReadingsPerFace(rec);
    // Every reading starts at 0, so the slots of a kind with no line stay 0.
    rec.readings.assign(static_cast<std::size_t>(2 * n + 1), 0.0);
    rec.readings.back() = Real(f[4], RealKind::Finite, pos, "target height");
    // Copied out before the kind lines below reuse f_.
    rec.prismLabel = f[5];
    rec.temperature = Single(f[6], RealKind::Weather, pos, "target temperature");
    rec.pressure = Single(f[7], RealKind::Weather, pos, "target pressure");
    rec.prismCorrection = coor_3{Real(f[8], RealKind::Finite, pos, "prism constant"),
                                 Real(f[9], RealKind::Finite, pos, "transverse prism offset"),
                                 Real(f[10], RealKind::Finite, pos, "vertical prism offset")};

    // The kind lines follow the target line in the order direction, zenith, distance, each only
    // when its count is above 0; next ends on the line after the block.
    std::size_t next = pos + 1;
    if (rec.nH > 0) {
        SplitToViews(KindLine(pos, next, "direction"), std::string_view(&FieldSep, 1), 3, f_);
        const std::vector<std::string_view>& d = f_;
        rec.statusH = Byte(d[0], next, "direction status");
        rec.readings[0] = Real(d[1], RealKind::Finite, next, "face-left direction");
        rec.readings[static_cast<std::size_t>(n)] = Real(d[2], RealKind::Finite, next, "face-right direction");
        ++next;
    }
    if (rec.nV > 0) {
        SplitToViews(KindLine(pos, next, "zenith"), std::string_view(&FieldSep, 1), 3, f_);
        const std::vector<std::string_view>& z = f_;
        rec.statusV = Byte(z[0], next, "zenith status");
        rec.readings[rec.nH] = Real(z[1], RealKind::Finite, next, "face-left zenith angle");
        rec.readings[static_cast<std::size_t>(n + rec.nH)] = Real(z[2], RealKind::Finite, next, "face-right zenith angle");
        ++next;
    }
    if (rec.nS > 0) {
        // The status, then all face-left distances, then all face-right ones: with nS = 2, fields
        // 1 and 2 are face-left and 3 and 4 face-right.
        SplitToViews(KindLine(pos, next, "distance"), std::string_view(&FieldSep, 1), 2 * rec.nS + 1, f_);
        const std::vector<std::string_view>& s = f_;
        rec.statusS = Byte(s[0], next, "distance status");
        const int first = rec.nH + rec.nV;
        for (int j = 0; j < rec.nS; ++j) {
            rec.readings[static_cast<std::size_t>(first + j)] =
                Real(s[static_cast<std::size_t>(1 + j)], RealKind::Finite, next, "face-left distance");
            rec.readings[static_cast<std::size_t>(n + first + j)] =
                Real(s[static_cast<std::size_t>(1 + rec.nS + j)], RealKind::Finite, next, "face-right distance");
        }
        ++next;
    }

    // Corrections change the readings in place, before the record joins the set.
    if (apply_) {
        const int first = rec.nH + rec.nV;
        // A reading of 0 was not taken: it stays 0 and stays out of the eccentric distance.
        double sum = 0.0;
        int used = 0;
        for (int j = 0; j < rec.nS; ++j) {
            for (int pos2 : {first + j, n + first + j}) {
                double& v = rec.readings[static_cast<std::size_t>(pos2)];
                // A reading of 0 or below is skipped, so it stays as read and does not count in
                // the mean.
                if (!(v > 0.0)) continue;
                v = CorrectSlopeDistance(v, atmosB_, set.temperature, set.pressure, rec.temperature, rec.pressure,
                                         prismConstant_, ppm_, rec.prismCorrection.x);
                sum += v;
                ++used;
            }
        }
        // The turn in radians added to both face directions; it stays 0 unless a case below sets
        // it.
        double c = 0.0;
        // A record with all three kinds gets its turn from the transverse offset e over the
        // horizontal distance: HD = mean corrected distance × sin(mean zenith), c = e / 1000 / HD.
        // With e = 5 and HD = 100, c = 0.00005. No distance read, HD not above 0 or e = 0 leave c
        // at 0.
        if (rec.nH > 0 && rec.nV > 0 && rec.nS > 0) {
            if (used > 0) {
                const double D = sum / used;
                const double Z = ZenithMean(rec.readings[rec.nH], rec.readings[static_cast<std::size_t>(n + rec.nH)]);
                const double HD = D * std::sin(DmsToRad(Z));
                const double e = rec.prismCorrection.y;
                if (e != 0.0 && HD > 0.0) c = e / 1000.0 / HD;
            }
        } else if (rec.nH > 0 && IsAllZero(rec.prismCorrection)) {
            // A closing record carries no prism: it is turned like the set's first
            // record of its target, so opening and closing agree.
            for (std::size_t k = 0; k < set.targets.size(); ++k) {
                if (set.targets[k].id == rec.id) {
                    c = turns_[k];
                    break;
                }
            }
        }
        // Directions are kept in degree-minute-second form, so the turn is applied in radians and
        // converted back.
        if (c != 0.0) {
            double& left = rec.readings[0];
            double& right = rec.readings[static_cast<std::size_t>(n)];
            left = RadToDms(DmsToRad(left) + c);
            right = RadToDms(DmsToRad(right) + c);
        }
        // Pushed even when 0, to keep turns_ in step with set.targets.
        turns_.push_back(c);
    }
    set.targets.push_back(std::move(rec));
    return next;
}

// Reads into local lists, so on a fault the caller's points and data are left as they were.
TstationReadResult StationReader::Read(std::vector<std::string>& points, TstnSurveydata& data) {
    TstationReadResult result;
    std::vector<std::string> readPoints;
    TstnSurveydata readData;
    try {
        std::size_t station = lines_.size();
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (FirstChar(lines_[i]) == StationMark) {
                station = i;
                break;
            }
        }
        // No station line at all: an all-blank text, an empty one included, gets the empty-text
        // message, any other text the not-a-station message; neither names a line.
        if (station == lines_.size()) {
            bool blank = true;
            for (const std::string& l : lines_) blank = blank && IsBlankText(l);
            Fail(std::string::npos, blank ? "the text is empty: no station data"
                                          : "no station line (\"*\" and the station name): not a station data file");
        }
        // The first point name is the station line without its mark.
        readPoints.push_back(lines_[station].substr(1));

        // The constants are fields 4 to 7 of the line after the station line; blank fields read as
        // 0.
        const std::vector<std::string> h = SplitHeaderLine(LineAt(lines_, station + 1), 8);
        atmosA_ = Constant(h[4], station + 1, "atmospheric constant A");
        atmosB_ = Constant(h[5], station + 1, "atmospheric coefficient B");
        prismConstant_ = Constant(h[6], station + 1, "instrument prism constant");
        ppm_ = Constant(h[7], station + 1, "instrument ppm");

        // Point list: from the fourth line after the station line up to the first set.
        std::size_t pos = station + 4;
        while (pos < lines_.size()) {
            const char c = FirstChar(lines_[pos]);
            if (c == RoundMark || c == ResultMark) break;
            ReadPointLine(lines_[pos], readPoints);
            ++pos;
        }

        // Reading stops at the result mark; lines after it belong to the result section.
        while (pos < lines_.size()) {
            const char c = FirstChar(lines_[pos]);
            if (c == ResultMark) break;
            if (c == RoundMark) {
                pos = ReadSet(pos, readData);
            } else if (c == TargetMark) {
                // A target needs a set to belong to, so one before any set mark fails.
                if (readData.empty()) Fail(pos, "a target line before the first set");
                pos = ReadTarget(pos, readData.back());
            } else {
                ++pos;  // an empty line or a line of another kind
            }
        }
    } catch (const Failure& f) {
        result.ok = false;
        const bool atLine = f.index != std::string::npos;
        result.line = atLine ? static_cast<int>(f.index + 1) : 0;
        std::string where = source_;
        if (atLine) {
            if (!where.empty()) where += ", ";
            where += "line " + IntText(static_cast<long long>(f.index) + 1);
        }
        result.what = f.what;
        result.message = where.empty() ? f.what : where + ": " + f.what;
        return result;
    }
    // Committed only here, after every line has been read without a fault.
    points = std::move(readPoints);
    data = std::move(readData);
    result.ok = true;
    return result;
}

}  // namespace

TstationReadResult LinesToStation(const std::vector<std::string>& lines, std::vector<std::string>& points,
                                  TstnSurveydata& data, bool applyCorrections, const std::string& source) {
    return StationReader(lines, applyCorrections, source).Read(points, data);
}

// Slot 12 takes the station name; slots 0 to 7 come from the first header line, 8 and 9 from the
// second, and 10 is the whole third line. Without a station line nothing changes; with fewer than
// four lines from the station line on, only the name changes. Slot 11 is never written.
void ReadStationHeader(TstnHeader& header, const std::vector<std::string>& lines) {
    std::size_t i = 0;
    while (i < lines.size() && FirstChar(lines[i]) != StationMark) ++i;
    if (i == lines.size()) return;
    header[12] = lines[i].substr(1);
    if (lines.size() - i < 4) return;
    const std::vector<std::string> a = SplitHeaderLine(lines[i + 1], 8);
    for (std::size_t k = 0; k <= 7; ++k) header[k] = a[k];
    const std::vector<std::string> b = SplitHeaderLine(lines[i + 2], 2);
    header[8] = b[0];
    header[9] = b[1];
    header[10] = lines[i + 3];
}

void ReadLeadingStationHeader(TstnHeader& header, const std::vector<std::string>& lines) {
    if (lines.size() < 4) return;
    header[12] = lines[0].empty() ? std::string() : lines[0].substr(1);
    const std::vector<std::string> a = SplitHeaderLine(lines[1], 8);
    for (std::size_t k = 0; k <= 7; ++k) header[k] = a[k];
    const std::vector<std::string> b = SplitHeaderLine(lines[2], 2);
    header[8] = b[0];
    header[9] = b[1];
    header[10] = SplitHeaderLine(lines[3], 2)[0];
}

std::vector<std::string> ResultSectionLines(const std::vector<std::string>& lines) {
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (FirstChar(lines[i]) == ResultMark) return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
    }
    return {};
}

std::vector<std::string> LoadStationResults(const std::string& fileName) {
    return ResultSectionLines(LoadListIfExists(fileName));
}

// Returns the first fault of a result line, or empty text when none. Each value is checked as a
// number when it is read, then its count, when filled, as an integer from 0 to the 32-bit maximum;
// the parts are checked in order and the first fault wins.
std::string ResultLineFault(const std::string& line) {
    const std::vector<std::string> f = SplitToList(line, FieldSep, 10);
    const auto filled = [&f](std::size_t i) { return !IsBlankText(f[i]); };
    const auto number = [&f](std::size_t i, const char* what) -> std::string {
        if (WrittenNumber(f[i])) return {};
        return QuoteForMessage(TrimBlanks(f[i])) + " is not a valid number for the " + what;
    };
    const auto count = [&f](std::size_t i, const char* what) -> std::string {
        long long n = 0;
        if (ParseStrictInt(TrimBlanks(f[i]), 0, std::numeric_limits<std::int32_t>::max(), n) == StrictIntStatus::Ok)
            return {};
        return QuoteForMessage(TrimBlanks(f[i])) + " is not a valid count for the " + what;
    };
    // A value is read where it is filled, and also the direction where its count is (the
    // network text takes a direction by its count) and the height difference where the
    // horizontal distance is (the merge takes both).
    const struct {
        std::size_t value, count;
        const char* what;
    } parts[] = {{1, 2, "station direction"},
                 {3, 4, "station zenith angle"},
                 {5, 6, "station slope distance"},
                 {7, 9, "horizontal distance"},
                 {8, 9, "height difference"}};
    for (const auto& p : parts) {
        // Field 1 is also read when only its count is filled, and field 8 when field 7 is filled,
        // so a result line with a horizontal distance must also carry a number in field 8.
        const bool read = filled(p.value) || (p.value == 1 && filled(p.count)) || (p.value == 8 && filled(7));
        std::string fault = read ? number(p.value, p.what) : std::string();
        if (fault.empty() && filled(p.count)) fault = count(p.count, p.what);
        if (!fault.empty()) return fault;
    }
    return {};
}

TstationReadResult ReadStationResults(const std::string& fileName, std::vector<std::string>& section) {
    section.clear();
    TstationReadResult result;
    result.ok = true;
    const std::vector<std::string> lines = LoadListIfExists(fileName);
    std::size_t at = 1;
    while (at < lines.size() && FirstChar(lines[at]) != ResultMark) ++at;
    for (std::size_t i = at + 1; i < lines.size(); ++i) {
        if (IsBlankText(lines[i])) continue;
        std::string fault = ResultLineFault(lines[i]);
        if (fault.empty()) continue;
        result.ok = false;
        result.line = static_cast<int>(i) + 1;
        result.message = fileName + ", line " + IntText(result.line) + ": " + fault;
        result.what = std::move(fault);
        return result;
    }
    if (at < lines.size()) section.assign(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end());
    return result;
}

TstationReadResult ReadStationFile(const std::string& fileName, std::vector<std::string>& points,
                                   TstnHeader& header, TstnSurveydata& data, bool applyCorrections) {
    std::error_code ec;
    // Anything but an existing regular file gives only the cannot-be-read message.
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        TstationReadResult result;
        result.message = fileName + ": the file cannot be read";
        return result;
    }
    const std::vector<std::string> lines = LoadListIfExists(fileName);
    std::vector<std::string> readPoints;
    TstnSurveydata readData;
    TstationReadResult result = LinesToStation(lines, readPoints, readData, applyCorrections, fileName);
    if (!result.ok) return result;
    // Starts from the caller's header, so slots the header reader does not fill keep their values;
    // points, header and data are replaced only after a successful read.
    TstnHeader readHeader = header;
    ReadStationHeader(readHeader, lines);
    points = std::move(readPoints);
    header = std::move(readHeader);
    data = std::move(readData);
    return result;
}
