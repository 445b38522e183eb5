/*
 * Turns a station's points, header and sets into the lines of its data file and ends with a result
 * section computed from those sets. AppendRoundLines writes each set with LineBuilder and reads
 * every written number back into a copy of the set, so the copy holds what a reader of the file
 * would get. StationToLines computes the result lines from that copy, not from the original data.
 * Texts pass through LineText, FieldText or NameText, depending on whether they sit on a line, in
 * a field or in a point-list item.
 */
#include "records/station_file_writer.h"

#include <algorithm>

#include "foundation/angles.h"
#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/observation_views.h"
#include "records/set_reduction.h"

namespace {

// A text that must stay on its line.
std::string LineText(std::string_view text) {
    // Bytes below 32 and byte 127 become blanks, so a CR or LF inside a name cannot start a new
    // line; bytes of 128 and above stay as they are.
    std::string out(text);
    for (char& ch : out) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 32 || b == 127) ch = ' ';
    }
    return out;
}

// A text that must stay inside its comma field.
std::string FieldText(std::string_view text) {
    std::string out = LineText(text);
    std::replace(out.begin(), out.end(), FieldSep, '_');
    return out;
}

// A target name: also inside a point-list item "i:name".
std::string NameText(std::string_view text) {
    std::string out = FieldText(text);
    // ItemSep separates the index from the name in a point-list item, so it must not occur inside
    // the name.
    std::replace(out.begin(), out.end(), ItemSep, '_');
    return out;
}

// Same width and decimals as LineBuilder::Num; used for result lines, which are never read back.
std::string Num(double value, int decimals) { return FloatToStrFmt(value, 12, decimals); }

std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += FieldSep;
        line += fields[i];
    }
    return line;
}

// One line built field by field straight into its text: each number is
// formatted once, and where the file's own value is needed it is read back
// from the text just written.
class LineBuilder {
public:
    std::string text;

    // Room for the longest usual line (a target line), so it grows only once.
    LineBuilder() { text.reserve(96); }

    // Every field adder calls this first; only the second and later fields get a separator in
    // front.
    void Field() {
        if (fields_++ > 0) text += FieldSep;
    }
    void Text(std::string_view t) {
        Field();
        text += t;
    }
    void Int(long long v) {
        Field();
        AppendFloatToStrFmt(text, static_cast<double>(v), 12, 0);
    }
    void Num(double v, int decimals) {
        Field();
        AppendFloatToStrFmt(text, v, 12, decimals);
    }
    // The value as the file gives it back.
    double NumRead(double v, int decimals) {
        Field();
        const std::size_t at = text.size();
        AppendFloatToStrFmt(text, v, 12, decimals);
        return WrittenNumber(std::string_view(text).substr(at)).value_or(0.0);
    }

private:
    int fields_ = 0;
};

// Stores a read-back value in the single-precision form the reader's weather and height fields
// hold.
float AsSingle(double v) { return static_cast<float>(v); }

// Direction and zenith lines: status, both faces (5 decimals), the face
// combination (2 decimals) and the mean (6 decimals) of the written faces, each
// face converted to radians once for both.
enum class FaceKind { Direction, Zenith };

// The 2C or index error and the mean are computed from the faces as written with 5 decimals, which
// are also handed back through leftWritten and rightWritten. The direction mean takes the right
// face plus 180, while the 2C takes it as written.
std::string FaceLine(FaceKind kind, std::uint8_t status, double left, double right, double& leftWritten,
                     double& rightWritten) {
    LineBuilder b;
    b.Int(status);
    leftWritten = b.NumRead(left, 5);
    rightWritten = b.NumRead(right, 5);
    const double l = DmsToRad(leftWritten);
    if (kind == FaceKind::Direction) {
        b.Num(TwoCRad(l, DmsToRad(rightWritten)), 2);
        b.Num(DirectionMeanRad(l, DmsToRad(rightWritten + 180.0)), 6);
    } else {
        const double r = DmsToRad(rightWritten);
        b.Num(IndexErrorRad(l, r), 2);
        b.Num(ZenithMeanRad(l, r), 6);
    }
    return std::move(b.text);
}

// Distances sit at positions nH+nV onwards in each face, the second face n further on; each
// written value also goes into kept. Only readings above 0 count: 100.1234, 0 and 100.1250 give a
// range of 1.6 mm and a mean of 100.1242. With none above 0, both are written as 0.
std::string DistanceLine(const TgeneralSurvey& rec, onearray& kept) {
    const int n = ReadingsPerFace(rec);
    const int first = rec.nH + rec.nV;
    LineBuilder b;
    b.Int(rec.statusS);
    double lo = 0.0, hi = 0.0, sum = 0.0;
    int used = 0;
    const auto add = [&](int pos) {
        const double v = b.NumRead(ReadingAt(rec, pos), 4);
        kept[static_cast<std::size_t>(pos)] = v;
        if (v > 0.0) {  // a reading of 0 was not taken: written, but left out of range and mean
            lo = used == 0 ? v : std::min(lo, v);
            hi = used == 0 ? v : std::max(hi, v);
            sum += v;
            ++used;
        }
    };
    for (int j = 0; j < rec.nS; ++j) add(first + j);
    for (int j = 0; j < rec.nS; ++j) add(n + first + j);
    b.Num(used > 0 ? (hi - lo) * 1000.0 : 0.0, 1);
    b.Num(used > 0 ? sum / used : 0.0, 4);
    return std::move(b.text);
}

// The set's lines. written (a copy of the set) receives every value as the
// file gives it back, the readings the file does not keep at 0: the station as
// a reader of its file sees it.
void AppendRoundLines(std::vector<std::string>& lines, const Tgeneral1Set& set, int k, Tgeneral1Set& written) {
    lines.push_back(std::string(1, RoundMark) + IntText(static_cast<long long>(k) + 1));
    LineBuilder head;
    head.Int(set.status);
    written.instHeight = AsSingle(head.NumRead(set.instHeight, 4));
    written.temperature = AsSingle(head.NumRead(set.temperature, 2));
    written.pressure = AsSingle(head.NumRead(set.pressure, 2));
    head.Text(DateTimeText(set.startTime));
    head.Text(TimeText(set.endTime));
    lines.push_back(std::move(head.text));
    // written.targets must have at least as many entries as set.targets; both callers pass a copy
    // of the set.
    for (std::size_t r = 0; r < set.targets.size(); ++r) {
        const TgeneralSurvey& rec = set.targets[r];
        TgeneralSurvey& out = written.targets[r];
        const int n = ReadingsPerFace(rec);
        // One slot per reading position of both faces (2n), plus a last slot for the target
        // height. Positions that are not written stay 0.
        onearray kept(static_cast<std::size_t>(2 * n + 1), 0.0);
        LineBuilder t;
        // The mark and the id share the first field, so the id is appended directly; Int would put
        // a separator between them.
        t.Field();
        t.text += TargetMark;
        AppendFloatToStrFmt(t.text, static_cast<double>(rec.id), 12, 0);
        t.Int(rec.nH);
        t.Int(rec.nV);
        t.Int(rec.nS);
        kept.back() = t.NumRead(TargetHeightOf(rec), 4);
        t.Text(FieldText(rec.prismLabel.str()));
        out.temperature = AsSingle(t.NumRead(rec.temperature, 2));
        out.pressure = AsSingle(t.NumRead(rec.pressure, 2));
        out.prismCorrection.x = t.NumRead(rec.prismCorrection.x, 2);
        out.prismCorrection.y = t.NumRead(rec.prismCorrection.y, 2);
        out.prismCorrection.z = t.NumRead(rec.prismCorrection.z, 2);
        lines.push_back(std::move(t.text));
        // The written faces go into kept at positions 0 and n for directions, and at nH and n+nH
        // for zeniths.
        if (rec.nH > 0) {
            lines.push_back(FaceLine(FaceKind::Direction, rec.statusH, ReadingAt(rec, 0), ReadingAt(rec, n), kept[0],
                                     kept[static_cast<std::size_t>(n)]));
        }
        if (rec.nV > 0) {
            lines.push_back(FaceLine(FaceKind::Zenith, rec.statusV, ReadingAt(rec, rec.nH), ReadingAt(rec, n + rec.nH),
                                     kept[rec.nH], kept[static_cast<std::size_t>(n + rec.nH)]));
        }
        if (rec.nS > 0) lines.push_back(DistanceLine(rec, kept));
        out.readings = std::move(kept);
    }
}

// A missing id gives two empty fields, so the later columns keep their positions in every result
// line.
void AddValue(std::vector<std::string>& fields, const TIntFloat2s& table, std::int32_t id, int decimals) {
    const int k = IndexOfKey(id, table);
    if (k < 0) {
        fields.emplace_back();
        fields.emplace_back();
        return;
    }
    const TIntFloat2& t = table[static_cast<std::size_t>(k)];
    fields.push_back(Num(t.value, decimals));
    fields.push_back(IntText(t.count));
}

// Builds one line per point from index 1, with the point index as target id. Horizontal values
// come before directions because the corrected direction rounds take them as input. Their three
// fields are added only when the target has them, so a line has 7 or 10 fields.
void AddResultLines(std::vector<std::string>& lines, const std::vector<std::string>& points,
                    const TstnSurveydata& data) {
    const TIntFloat2s distances = StationDistanceValues(BuildDistanceByTarget(false, data));
    const TIntFloat2s zeniths = StationZenithValues(BuildZenithByTarget(false, data));
    const TIntFloat2s horizontal = StationHorizontalValues(BuildZenithDistanceByTarget(false, data));
    TDirsvydatas dirView = BuildDirectionRoundsCorrected(false, horizontal, data);
    const TIntFloat2s directions = StationDirectionValues(dirView);

    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto id = static_cast<std::int32_t>(i);
        std::vector<std::string> fields;
        fields.reserve(10);
        fields.push_back(NameText(points[i]));
        AddValue(fields, directions, id, 6);
        AddValue(fields, zeniths, id, 6);
        AddValue(fields, distances, id, 4);
        const int h = IndexOfKey(id, horizontal);
        if (h >= 0) {
            const TIntFloat2& t = horizontal[static_cast<std::size_t>(h)];
            fields.push_back(Num(t.value, 4));
            fields.push_back(Num(t.value2, 4));
            fields.push_back(IntText(t.count));
        }
        lines.push_back(Join(fields));
    }
}

}  // namespace

std::vector<std::string> StationHeaderToLines(const TstnHeader& header) {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i <= 7; ++i) fields.push_back(FieldText(header[i].str()));
    return {Join(fields), Join({FieldText(header[8].str()), FieldText(header[9].str())}), FieldText(header[10].str())};
}

// written is only the copy that AppendRoundLines needs; its read-back values are dropped here.
// Each target takes at most four lines.
std::vector<std::string> RoundToLines(const Tgeneral1Set& set, int k) {
    std::vector<std::string> lines;
    lines.reserve(2 + 4 * set.targets.size());
    Tgeneral1Set written = set;
    AppendRoundLines(lines, set, k, written);
    return lines;
}

std::vector<std::string> StationToLines(const std::vector<std::string>& points, const TstnHeader& header,
                                        const TstnSurveydata& data) {
    // The station line is not split into fields, so only LineText applies; with no points the name
    // is empty.
    const std::string station = points.empty() ? std::string() : LineText(points.front());
    std::vector<std::string> lines;
    lines.push_back(std::string(1, StationMark) + station);
    for (std::string& l : StationHeaderToLines(header)) lines.push_back(std::move(l));

    std::string line;
    for (std::size_t i = 1; i < points.size(); ++i) {
        std::string item = IntText(static_cast<long long>(i)) + ItemSep + NameText(points[i]);
        // A new line starts before items 6, 11, 16 and so on, which gives five items to a line.
        if (i > 1 && i % 5 == 1) {
            lines.push_back(std::move(line));
            line = std::move(item);
        } else {
            if (!line.empty()) line += ",\t";
            line += item;
        }
    }
    // Pushed in every case, so the point list is one empty line when there are no targets.
    lines.push_back(std::move(line));

    // If the results were computed from data rather than from this rounded copy, a station read
    // back would not write the same result lines again.
    TstnSurveydata written = data;
    for (std::size_t k = 0; k < data.size(); ++k) AppendRoundLines(lines, data[k], static_cast<int>(k), written[k]);
    lines.push_back(std::string(1, ResultMark) + station);
    AddResultLines(lines, points, written);
    return lines;
}

bool SaveStationLines(const std::string& fileName, const std::vector<std::string>& lines) {
    return WriteLinesFile(fileName, lines);
}
