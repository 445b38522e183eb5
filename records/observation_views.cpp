/*
 * Turns a station's raw sets into per-kind views. GetObservationValues reads one record's
 * face-left, face-right and combined value for a kind, with atmospheric, prism and eccentricity
 * corrections when asked. The round builders collect the usable directions of each set. The
 * by-target builders gather zeniths, distances and reduced zenith-distance pairs for each target
 * id, in order of first occurrence. Status filtering checks both the set's status and the record's
 * status for that kind through IsUsableStatus. A prism eccentricity is taken from the record
 * itself or, when its prism data are all zero, from an earlier record of the same target in the
 * set.
 */
#include "records/observation_views.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/plane_geometry.h"
#include "instrument/atmosphere_correction.h"
#include "records/set_reduction.h"

namespace {

// Marks a face or combined value that has no reading. Callers mostly test for a value above 0
// rather than for this constant.
constexpr double Absent = -1.0;

bool IsAllZero(const coor_3& c) noexcept { return c.x == 0.0 && c.y == 0.0 && c.z == 0.0; }

const TgeneralSurvey* RecordAt(const TstnSurveydata& data, int s, int r) {
    if (s < 0 || static_cast<std::size_t>(s) >= data.size()) return nullptr;
    const Tgeneral1Set& set = data[static_cast<std::size_t>(s)];
    if (r < 0 || static_cast<std::size_t>(r) >= set.targets.size()) return nullptr;
    return &set.targets[static_cast<std::size_t>(r)];
}

// The offset is added in radians, and the result goes back to packed d.mmss.
double TurnDms(double dms, double radians) { return RadToDms(DmsToRad(dms) + radians); }

// Target ids in order of first occurrence over all sets and records, whatever
// their statuses.
std::vector<std::int32_t> TargetOrder(const TstnSurveydata& data) {
    // Ids from discarded sets and records count as well, so a by-target view can hold empty
    // groups.
    std::vector<std::int32_t> ids;
    for (const Tgeneral1Set& set : data) {
        for (const TgeneralSurvey& rec : set.targets) {
            bool seen = false;
            for (std::int32_t id : ids) {
                if (id == rec.id) {
                    seen = true;
                    break;
                }
            }
            if (!seen) ids.push_back(rec.id);
        }
    }
    return ids;
}

// Mean of one face's slope distances; Absent when no reading enters.
double FaceDistanceMean(const TgeneralSurvey& rec, int first, int count, bool validOnly) {
    double sum = 0.0;
    int used = 0;
    for (int i = first; i < first + count; ++i) {
        const double v = ReadingAt(rec, i);
        // With validOnly, zero or negative readings (not taken) are skipped; without it they enter
        // the mean. Example: readings 100.002 and 0 give 100.002 with validOnly and 50.001
        // without.
        if (validOnly && !(v > 0.0)) continue;
        sum += v;
        ++used;
    }
    return used > 0 ? sum / used : Absent;
}

}  // namespace

int PrismRecordIndex(const Tgeneral1Set& set, int r) {
    // An index outside the set comes back as given.
    if (r < 0 || static_cast<std::size_t>(r) >= set.targets.size()) return r;
    const TgeneralSurvey& rec = set.targets[static_cast<std::size_t>(r)];
    // A record with any non-zero prism correction uses its own. An all-zero one, such as a closing
    // record, borrows from the first earlier record of the same target in the set.
    if (!IsAllZero(rec.prismCorrection)) return r;
    for (int k = 0; k < r; ++k) {
        if (set.targets[static_cast<std::size_t>(k)].id == rec.id) return k;
    }
    return r;
}

double CorrectSlopeDistance(double D, double atmosB, float setTemperature, float setPressure,
                            float targetTemperature, float targetPressure, double instPrismConstant,
                            double instPpm, double prismLongitudinal) {
    const double t = CorrectDistanceForAtmosphere(atmosB, setTemperature, setPressure, D, targetTemperature,
                                                  targetPressure);
    // The prism offset and the instrument constant are in mm, hence the division by 1000; ppm
    // scales the atmospherically corrected distance. Example: t = 500, offset 0, constant -30, ppm
    // 10 gives 500 - 0.03 + 0.005 = 499.975.
    return t + prismLongitudinal / 1000.0 + instPrismConstant / 1000.0 + t * instPpm / 1e6;
}

coor_3 GetObservationValues(int s, int r, std::uint8_t kind, const TstnSurveydata& data, bool validOnly,
                            bool applyCorrections) {
    // Every early return leaves all three values Absent.
    coor_3 res{Absent, Absent, Absent};
    const TgeneralSurvey* rec = RecordAt(data, s, r);
    if (rec == nullptr) return res;
    const Tgeneral1Set& set = data[static_cast<std::size_t>(s)];
    // Only a discarded status blocks the values; flagged statuses below 255 still give them.
    if (validOnly && (set.status == StatusDiscarded || StatusOfKind(*rec, kind) == StatusDiscarded)) return res;
    const int n = ReadingsPerFace(*rec);

    if (kind == KindDirection) {
        if (rec->nH == 0) return res;
        // Only the first direction of each face is read: index 0 for face left and index n for
        // face right.
        res.x = ReadingAt(*rec, 0);
        res.y = ReadingAt(*rec, n);
        res.z = DirectionMean(res.x, res.y);
        if (applyCorrections) {
            const int p = PrismRecordIndex(set, r);
            // The transverse eccentricity in mm turns the direction by e / (D sin z) radians. D is
            // the corrected mean distance and z the mean zenith of the prism record. Example: 50
            // mm at 100 m and 90 degrees gives 0.0005 rad, about 103 arcseconds.
            const double e = set.targets[static_cast<std::size_t>(p)].prismCorrection.y;
            if (e != 0.0) {
                // These calls ask for other kinds, and only the direction branch calls back in, so
                // the recursion stops here.
                const coor_3 d = GetObservationValues(s, p, KindDistance, data, validOnly, applyCorrections);
                const coor_3 z = GetObservationValues(s, p, KindZenith, data, validOnly, applyCorrections);
                // A missing distance or zenith (Absent or 0) leaves the directions unturned.
                if (d.z > 0.0 && z.z > 0.0) {
                    const double c = (e / 1000.0) / (d.z * std::sin(DmsToRad(z.z)));
                    res.x = TurnDms(res.x, c);
                    res.y = TurnDms(res.y, c);
                    res.z = TurnDms(res.z, c);
                }
            }
        }
        return res;
    }

    if (kind == KindZenith) {
        if (rec->nV == 0) return res;
        // The first zenith slot of each face block.
        res.x = ReadingAt(*rec, rec->nH);
        res.y = ReadingAt(*rec, n + rec->nH);
        res.z = ZenithMean(res.x, res.y);
        return res;
    }

    if (kind == KindDistance) {
        if (rec->nS == 0) return res;
        const int first = rec->nH + rec->nV;
        res.x = FaceDistanceMean(*rec, first, rec->nS, validOnly);
        res.y = FaceDistanceMean(*rec, n + first, rec->nS, validOnly);
        // The combined value is the mean of both faces when both exist, otherwise the face that
        // has a value. With neither, it stays Absent.
        if (res.x > 0.0 && res.y > 0.0) {
            res.z = (res.x + res.y) / 2.0;
        } else if (res.x > 0.0) {
            res.z = res.x;
        } else if (res.y > 0.0) {
            res.z = res.y;
        }
        if (applyCorrections) {
            // Only values that exist are corrected: an absent face stays -1 and
            // can never turn into a distance.
            const auto correct = [&](double& v) {
                if (v == Absent) return;
                v = CorrectSlopeDistance(v, set.atmosB, set.temperature, set.pressure, rec->temperature,
                                         rec->pressure, set.prismConstant, set.ppm, rec->prismCorrection.x);
            };
            correct(res.x);
            correct(res.y);
            // The combined value is corrected from its own raw mean, not rebuilt from the
            // corrected faces.
            correct(res.z);
        }
        return res;
    }
    return res;
}

TDirSvy1Set BuildDirectionRoundCorrected(int s, bool includeFlagged, const TIntFloat2s& distances,
                                         const TstnSurveydata& data) {
    TDirSvy1Set round;
    if (s < 0 || static_cast<std::size_t>(s) >= data.size()) return round;
    const Tgeneral1Set& set = data[static_cast<std::size_t>(s)];
    // A set whose status is not usable gives an empty round.
    if (!IsUsableStatus(set.status, includeFlagged)) return round;
    for (std::size_t r = 0; r < set.targets.size(); ++r) {
        const TgeneralSurvey& rec = set.targets[r];
        // A record needs directions and a usable direction status; a discarded record in a usable
        // set is left out.
        if (rec.nH == 0 || !IsUsableStatus(rec.statusH, includeFlagged)) continue;
        Tdirsvyvalue e;
        e.id = rec.id;
        e.setIndex = s;
        e.obsIndex = static_cast<std::int32_t>(r);
        const coor_2 pair = FirstDirectionPair(rec);
        e.left = pair.x;
        e.right = pair.y;
        const int p = PrismRecordIndex(set, static_cast<int>(r));
        const double ecc = set.targets[static_cast<std::size_t>(p)].prismCorrection.y;
        const double D = LookupDistance(rec.id, distances);
        if (ecc != 0.0 && D > 0.0) {
            // Unlike GetObservationValues, this uses no zenith factor: D comes from the given list
            // by target id. A target missing from the list gives 0 and no turn. Example: 20 mm at
            // 200 m gives 0.0001 rad.
            const double c = (ecc / 1000.0) / D;
            if (c != 0.0) {
                e.left = TurnDms(e.left, c);
                e.right = TurnDms(e.right, c);
            }
        }
        round.push_back(e);
    }
    return round;
}

TDirSvy1Set BuildDirectionRound(int s, bool includeFlagged, const TstnSurveydata& data) {
    // An empty distance list means no direction is turned.
    return BuildDirectionRoundCorrected(s, includeFlagged, TIntFloat2s{}, data);
}

TDirsvydatas BuildDirectionRoundsCorrected(bool includeFlagged, const TIntFloat2s& distances,
                                           const TstnSurveydata& data) {
    TDirsvydatas view;
    for (std::size_t s = 0; s < data.size(); ++s) {
        TDirSvy1Set round = BuildDirectionRoundCorrected(static_cast<int>(s), includeFlagged, distances, data);
        // Sets with fewer than two usable directions are dropped, so a view index is not a set
        // index; each entry's setIndex keeps the link.
        if (round.size() > 1) view.push_back(std::move(round));
    }
    return view;
}

TDirsvydatas BuildDirectionRounds(bool includeFlagged, const TstnSurveydata& data) {
    return BuildDirectionRoundsCorrected(includeFlagged, TIntFloat2s{}, data);
}

TZsvy1pnt ZenithsOfTarget(std::int32_t id, bool includeFlagged, const TstnSurveydata& data) {
    TZsvy1pnt group;
    for (std::size_t s = 0; s < data.size(); ++s) {
        const Tgeneral1Set& set = data[s];
        if (!IsUsableStatus(set.status, includeFlagged)) continue;
        for (std::size_t r = 0; r < set.targets.size(); ++r) {
            const TgeneralSurvey& rec = set.targets[r];
            if (rec.id != id || rec.nV == 0 || !IsUsableStatus(rec.statusV, includeFlagged)) continue;
            const int n = ReadingsPerFace(rec);
            TZsvyvalue e;
            e.id = id;
            e.setIndex = static_cast<std::int32_t>(s);
            e.obsIndex = static_cast<std::int32_t>(r);
            // The run stores one zenith per face in the first slot of each face block.
            e.left = ReadingAt(rec, rec.nH);
            e.right = ReadingAt(rec, n + rec.nH);
            // This holds the mean zenith. SetZenithResults can later switch it to the index error.
            e.result = ZenithMean(e.left, e.right);
            e.instHeight = set.instHeight;
            // The target height sits at index 2n.
            e.targetHeight = ReadingAt(rec, 2 * n);
            group.push_back(e);
        }
    }
    return group;
}

TZsvy1pnt DistancesOfTarget(std::int32_t id, bool includeFlagged, bool validOnly, const TstnSurveydata& data) {
    TZsvy1pnt group;
    for (std::size_t s = 0; s < data.size(); ++s) {
        const Tgeneral1Set& set = data[s];
        if (!IsUsableStatus(set.status, includeFlagged)) continue;
        for (std::size_t r = 0; r < set.targets.size(); ++r) {
            const TgeneralSurvey& rec = set.targets[r];
            if (rec.id != id || rec.nS == 0 || !IsUsableStatus(rec.statusS, includeFlagged)) continue;
            const coor_3 t =
                GetObservationValues(static_cast<int>(s), static_cast<int>(r), KindDistance, data, validOnly, true);
            // A record without a positive combined distance is left out.
            if (!(t.z > 0.0)) continue;
            TZsvyvalue e;
            e.id = id;
            e.setIndex = static_cast<std::int32_t>(s);
            e.obsIndex = static_cast<std::int32_t>(r);
            e.left = t.x;
            e.right = t.y;
            e.result = t.z;
            e.instHeight = set.instHeight;
            e.targetHeight = ReadingAt(rec, 2 * ReadingsPerFace(rec));
            group.push_back(e);
        }
    }
    return group;
}

Tzdvalues ZenithDistanceOfTarget(std::int32_t id, bool includeFlagged, const TstnSurveydata& data) {
    Tzdvalues group;
    for (std::size_t s = 0; s < data.size(); ++s) {
        const Tgeneral1Set& set = data[s];
        if (!IsUsableStatus(set.status, includeFlagged)) continue;
        for (std::size_t r = 0; r < set.targets.size(); ++r) {
            const TgeneralSurvey& rec = set.targets[r];
            // Both a zenith and a distance are needed, and both statuses must be usable.
            if (rec.id != id || rec.nS == 0 || rec.nV == 0) continue;
            if (!IsUsableStatus(rec.statusS, includeFlagged) || !IsUsableStatus(rec.statusV, includeFlagged)) continue;
            // The distance is always taken from valid readings and corrected; the zenith is taken
            // uncorrected.
            const coor_3 d =
                GetObservationValues(static_cast<int>(s), static_cast<int>(r), KindDistance, data, true, true);
            if (!(d.z > 0.0)) continue;
            const coor_3 z =
                GetObservationValues(static_cast<int>(s), static_cast<int>(r), KindZenith, data, true, false);
            // An Absent zenith (-1) skips the record.
            if (z.z < 0.0) continue;
            TZDvalue e;
            e.id = id;
            e.setIndex = static_cast<std::int32_t>(s);
            e.obsIndex = static_cast<std::int32_t>(r);
            e.zenith = z.z;
            e.slopeDistance = d.z;
            e.instHeight = set.instHeight;
            e.targetHeight = static_cast<float>(ReadingAt(rec, 2 * ReadingsPerFace(rec)));
            const float heights = e.instHeight - e.targetHeight;  // single precision, as the heights are held
            // The prism's vertical offset, in mm, adds to the instrument-minus-target height
            // before the slope reduction.
            const coor_2 hv = SlopeReduce(d.z, z.z, heights + rec.prismCorrection.z / 1000.0);
            e.horizDistance = hv.x;
            e.heightDiff = hv.y;
            group.push_back(e);
        }
    }
    return group;
}

TZsvydatas BuildZenithByTarget(bool includeFlagged, const TstnSurveydata& data) {
    TZsvydatas view;
    // One group per id, empty when every zenith of that target is filtered out, so group order
    // follows TargetOrder.
    for (std::int32_t id : TargetOrder(data)) view.push_back(ZenithsOfTarget(id, includeFlagged, data));
    return view;
}

TZsvydatas BuildDistanceByTarget(bool includeFlagged, const TstnSurveydata& data) {
    TZsvydatas view;
    for (std::int32_t id : TargetOrder(data)) view.push_back(DistancesOfTarget(id, includeFlagged, true, data));
    return view;
}

Tzdsvydatas BuildZenithDistanceByTarget(bool includeFlagged, const TstnSurveydata& data) {
    Tzdsvydatas view;
    for (std::int32_t id : TargetOrder(data)) view.push_back(ZenithDistanceOfTarget(id, includeFlagged, data));
    return view;
}

void SetZenithResults(TZsvydatas& view, bool toMean) {
    for (TZsvy1pnt& group : view) {
        // Recomputes each result from the stored faces: the mean zenith when toMean is set,
        // otherwise the index error.
        for (TZsvyvalue& e : group) e.result = toMean ? ZenithMean(e.left, e.right) : IndexError(e.left, e.right);
    }
}

coor_2 FirstDirectionPair(const TgeneralSurvey& record) {
    if (record.nH == 0) return coor_2{0.0, 0.0};
    // Face right begins at index n, the first slot of the face-right block.
    return coor_2{ReadingAt(record, 0), ReadingAt(record, ReadingsPerFace(record))};
}

onearray DistanceReadings(const TgeneralSurvey& record, std::uint8_t face) {
    onearray out;
    const int n = ReadingsPerFace(record);
    const int first = record.nH + record.nV;
    // Face 1 gives face left, face 2 face right, and face 3 both, face left first; any other value
    // gives an empty list. Readings not taken come back as 0.
    if (face == 1 || face == 3) {
        for (int i = 0; i < record.nS; ++i) out.push_back(ReadingAt(record, first + i));
    }
    if (face == 2 || face == 3) {
        for (int i = 0; i < record.nS; ++i) out.push_back(ReadingAt(record, n + first + i));
    }
    return out;
}

double LookupDistance(std::int32_t id, const TIntFloat2s& distances) {
    for (const TIntFloat2& t : distances) {
        // The first matching key wins. A missing id gives 0, which callers treat as no distance.
        if (t.key == id) return t.value;
    }
    return 0.0;
}
