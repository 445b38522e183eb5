/*
 * Decides whether a discarded set or a single discarded observation may count again, and returns
 * the refusal message when it may not. A set is checked observation by observation for a face that
 * lacks its reading. When the set holds distances, it is then checked for missing weather. A
 * single observation gets the same two checks for its own kind. Messages are assembled from the
 * set number, point name, face, kind and one of two captions.
 */
#include "records/set_take_back.h"

#include <optional>

#include "foundation/number_text.h"
#include "instrument/weather_range.h"

namespace {

constexpr char SetDiscardCaption[] = "测回作废";
constexpr char ObservationDiscardCaption[] = "观测值作废";

const char* KindName(std::uint8_t kind)
{
    return kind == KindDirection ? "方向值" : kind == KindZenith ? "天顶距" : "斜距";
}

// Any kind other than direction or zenith is read as distance.
std::uint8_t CountOf(const TgeneralSurvey& r, std::uint8_t kind)
{
    return kind == KindDirection ? r.nH : kind == KindZenith ? r.nV : r.nS;
}

// The observation takes part in the results once its set does.
bool Counts(const TgeneralSurvey& r, std::uint8_t kind)
{
    // A kind with no readings, or one discarded on its own, is not checked when a whole set is
    // taken back.
    return CountOf(r, kind) > 0 && StatusOfKind(r, kind) != StatusDiscarded;
}

// The face (true: left) without its reading of the kind, or nothing when both have it. The
// station file keeps the first direction and zenith reading of each face and every
// distance; the run itself discards a distance with a reading of 0.
std::optional<bool> FaceWithoutReading(const TgeneralSurvey& r, std::uint8_t kind)
{
    // Each face's readings start with nH directions, followed by nV zenith angles and then nS
    // distances; the right face follows the left after n readings.
    const int n = ReadingsPerFace(r);
    if (kind == KindDirection || kind == KindZenith) {
        const int first = kind == KindDirection ? 0 : r.nH;
        // Only an exactly zero reading counts as missing here. Example: with nH 1, a left zenith
        // reading of 0 at index 1 returns true (left face).
        if (ReadingAt(r, first) == 0.0) return true;
        if (ReadingAt(r, n + first) == 0.0) return false;
        return std::nullopt;
    }
    const int first = r.nH + r.nV;
    for (const bool left : {true, false})
        for (int j = 0; j < r.nS; ++j)
            if (!(ReadingAt(r, (left ? 0 : n) + first + j) > 0.0)) return left;
    return std::nullopt;
}

std::string SetName(int s)
{
    // Sets are shown 1-based.
    return "第" + IntText(s + 1) + "测回";
}

std::string MissingReading(const std::vector<std::string>& pointNames, int s, const TgeneralSurvey& r,
                           std::uint8_t kind, bool left, const char* caption)
{
    return SetName(s) + PointNameOfId(pointNames, r.id) + (left ? "正镜" : "倒镜") + "没有" + KindName(kind) +
           "读数，不能取消" + caption + "!";
}

// Its distances would stay as measured while the other sets' are re-reduced from the
// weather the instrument gave.
bool WeatherMissing(const TstnSurveydata& data, int s)
{
    if (!SetWithoutWeather(data[static_cast<std::size_t>(s)])) return false;
    for (std::size_t j = 0; j < data.size(); ++j)
        if (static_cast<int>(j) != s && !SetWithoutWeather(data[j])) return true;
    return false;
}

std::string WeatherRefusal(int s, const char* caption)
{
    return SetName(s) + "没有读到仪器的温度和气压，斜距无法改正，不能取消" + caption + "!";
}

bool IsSet(const TstnSurveydata& data, int s)
{
    return s >= 0 && static_cast<std::size_t>(s) < data.size();
}

}  // namespace

bool SetWithoutWeather(const Tgeneral1Set& set)
{
    return !IsAirWeather(set.temperature, set.pressure);
}

std::string SetTakeBackRefusal(const TstnSurveydata& data, const std::vector<std::string>& pointNames, int s)
{
    if (!IsSet(data, s)) return {};
    const Tgeneral1Set& set = data[static_cast<std::size_t>(s)];
    bool distances = false;
    for (const TgeneralSurvey& r : set.targets) {
        for (const std::uint8_t kind : {KindDirection, KindZenith, KindDistance}) {
            if (!Counts(r, kind)) continue;
            if (const std::optional<bool> left = FaceWithoutReading(r, kind))
                return MissingReading(pointNames, s, r, kind, *left, SetDiscardCaption);
            if (kind == KindDistance) distances = true;
        }
    }
    // Weather is checked only after every counted observation has both faces, and only when at
    // least one distance counts.
    if (distances && WeatherMissing(data, s)) return WeatherRefusal(s, SetDiscardCaption);
    return {};
}

std::string ObservationTakeBackRefusal(const TstnSurveydata& data, const std::vector<std::string>& pointNames,
                                       int s, int r, std::uint8_t kind)
{
    if (!IsSet(data, s)) return {};
    const Tgeneral1Set& set = data[static_cast<std::size_t>(s)];
    if (r < 0 || static_cast<std::size_t>(r) >= set.targets.size()) return {};
    const TgeneralSurvey& rec = set.targets[static_cast<std::size_t>(r)];
    // Unlike the set check, this does not consult the observation's own status; its kind only
    // needs readings.
    if (CountOf(rec, kind) == 0) return {};
    if (const std::optional<bool> left = FaceWithoutReading(rec, kind))
        return MissingReading(pointNames, s, rec, kind, *left, ObservationDiscardCaption);
    if (kind == KindDistance && WeatherMissing(data, s)) return WeatherRefusal(s, ObservationDiscardCaption);
    return {};
}
