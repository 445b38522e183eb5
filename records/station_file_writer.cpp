#include "records/station_file_writer.h"

#include <algorithm>

#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/observation_views.h"
#include "records/set_reduction.h"

namespace {

// A text that must stay on its line.
std::string LineText(std::string_view text) {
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
    std::replace(out.begin(), out.end(), ItemSep, '_');
    return out;
}

std::string Num(double value, int decimals) { return FloatToStrFmt(value, 12, decimals); }

// The value as the file gives it back.
double AsWritten(double value, int decimals) { return StrToFloatSafe(Num(value, decimals)); }
float AsWritten(float value, int decimals) { return static_cast<float>(StrToFloatSafe(Num(value, decimals))); }

std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += FieldSep;
        line += fields[i];
    }
    return line;
}

// Direction and zenith lines: status, both faces (5 decimals), the face
// combination (2 decimals) and the mean (6 decimals) of the written faces.
std::string FaceLine(std::uint8_t status, double left, double right, double (*combination)(double, double),
                     double (*mean)(double, double)) {
    const std::string l = Num(left, 5);
    const std::string r = Num(right, 5);
    const double lw = StrToFloatSafe(l);
    const double rw = StrToFloatSafe(r);
    return Join({IntText(status), l, r, Num(combination(lw, rw), 2), Num(mean(lw, rw), 6)});
}

std::string DistanceLine(const TgeneralSurvey& rec) {
    const int n = ReadingsPerFace(rec);
    const int first = rec.nH + rec.nV;
    std::vector<std::string> fields;
    fields.reserve(static_cast<std::size_t>(2 * rec.nS + 3));
    fields.push_back(IntText(rec.statusS));
    double lo = 0.0, hi = 0.0, sum = 0.0;
    int used = 0;
    const auto add = [&](int pos) {
        std::string text = Num(ReadingAt(rec, pos), 4);
        const double v = StrToFloatSafe(text);
        if (v > 0.0) {  // a reading of 0 was not taken: written, but left out of range and mean
            lo = used == 0 ? v : std::min(lo, v);
            hi = used == 0 ? v : std::max(hi, v);
            sum += v;
            ++used;
        }
        fields.push_back(std::move(text));
    };
    for (int j = 0; j < rec.nS; ++j) add(first + j);
    for (int j = 0; j < rec.nS; ++j) add(n + first + j);
    fields.push_back(Num(used > 0 ? (hi - lo) * 1000.0 : 0.0, 1));
    fields.push_back(Num(used > 0 ? sum / used : 0.0, 4));
    return Join(fields);
}

// The station as a reader of its file sees it: every value the file holds
// rounded to its written decimals, the readings the file does not keep at 0.
TstnSurveydata AsWrittenStation(const TstnSurveydata& data) {
    TstnSurveydata out = data;
    for (Tgeneral1Set& set : out) {
        set.instHeight = AsWritten(set.instHeight, 4);
        set.temperature = AsWritten(set.temperature, 2);
        set.pressure = AsWritten(set.pressure, 2);
        for (TgeneralSurvey& rec : set.targets) {
            const int n = ReadingsPerFace(rec);
            onearray kept(static_cast<std::size_t>(2 * n + 1), 0.0);
            const auto keep = [&](int pos, int decimals) {
                kept[static_cast<std::size_t>(pos)] = AsWritten(ReadingAt(rec, pos), decimals);
            };
            if (rec.nH > 0) {
                keep(0, 5);
                keep(n, 5);
            }
            if (rec.nV > 0) {
                keep(rec.nH, 5);
                keep(n + rec.nH, 5);
            }
            for (int j = 0; j < rec.nS; ++j) {
                keep(rec.nH + rec.nV + j, 4);
                keep(n + rec.nH + rec.nV + j, 4);
            }
            kept.back() = AsWritten(TargetHeightOf(rec), 4);
            rec.readings = std::move(kept);
            rec.temperature = AsWritten(rec.temperature, 2);
            rec.pressure = AsWritten(rec.pressure, 2);
            rec.prismCorrection.x = AsWritten(rec.prismCorrection.x, 2);
            rec.prismCorrection.y = AsWritten(rec.prismCorrection.y, 2);
            rec.prismCorrection.z = AsWritten(rec.prismCorrection.z, 2);
        }
    }
    return out;
}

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

void AddResultLines(std::vector<std::string>& lines, const std::vector<std::string>& points,
                    const TstnSurveydata& stored) {
    const TstnSurveydata data = AsWrittenStation(stored);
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

std::vector<std::string> RoundToLines(const Tgeneral1Set& set, int k) {
    std::vector<std::string> lines;
    lines.reserve(2 + 4 * set.targets.size());
    lines.push_back(std::string(1, RoundMark) + IntText(static_cast<long long>(k) + 1));
    lines.push_back(Join({IntText(set.status), Num(set.instHeight, 4), Num(set.temperature, 2), Num(set.pressure, 2),
                          DateTimeText(set.startTime), TimeText(set.endTime)}));
    for (const TgeneralSurvey& rec : set.targets) {
        const int n = ReadingsPerFace(rec);
        lines.push_back(Join({std::string(1, TargetMark) + IntText(rec.id), IntText(rec.nH), IntText(rec.nV),
                              IntText(rec.nS), Num(TargetHeightOf(rec), 4), FieldText(rec.prismLabel.str()),
                              Num(rec.temperature, 2), Num(rec.pressure, 2), Num(rec.prismCorrection.x, 2),
                              Num(rec.prismCorrection.y, 2), Num(rec.prismCorrection.z, 2)}));
        if (rec.nH > 0) lines.push_back(FaceLine(rec.statusH, ReadingAt(rec, 0), ReadingAt(rec, n), TwoC, DirectionMean));
        if (rec.nV > 0) {
            lines.push_back(FaceLine(rec.statusV, ReadingAt(rec, rec.nH), ReadingAt(rec, n + rec.nH), IndexError,
                                     ZenithMean));
        }
        if (rec.nS > 0) lines.push_back(DistanceLine(rec));
    }
    return lines;
}

std::vector<std::string> StationToLines(const std::vector<std::string>& points, const TstnHeader& header,
                                        const TstnSurveydata& data) {
    const std::string station = points.empty() ? std::string() : LineText(points.front());
    std::vector<std::string> lines;
    lines.push_back(std::string(1, StationMark) + station);
    for (std::string& l : StationHeaderToLines(header)) lines.push_back(std::move(l));

    std::string line;
    for (std::size_t i = 1; i < points.size(); ++i) {
        std::string item = IntText(static_cast<long long>(i)) + ItemSep + NameText(points[i]);
        if (i > 1 && i % 5 == 1) {
            lines.push_back(std::move(line));
            line = std::move(item);
        } else {
            if (!line.empty()) line += ",\t";
            line += item;
        }
    }
    lines.push_back(std::move(line));

    for (std::size_t k = 0; k < data.size(); ++k) {
        for (std::string& l : RoundToLines(data[k], static_cast<int>(k))) lines.push_back(std::move(l));
    }
    lines.push_back(std::string(1, ResultMark) + station);
    AddResultLines(lines, points, data);
    return lines;
}

bool SaveStationLines(const std::string& fileName, const std::vector<std::string>& lines) {
    return WriteLinesFile(fileName, lines);
}
