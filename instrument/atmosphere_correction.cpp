#include "instrument/atmosphere_correction.h"

#include "foundation/value_types.h"
#include "instrument/weather_range.h"

double CorrectDistanceForAtmosphere(double B, float t1, float p1, double D, float t2, float p2)
{
    if (t1 == t2 && p1 == p2)
        return D;
    // A set weather no air has is no weather: a set of typed readings or one kept before
    // the instrument gave its weather (0 hPa), or a line written elsewhere or edited, has
    // nothing to re-reduce from.
    if (!IsAirWeather(t1, p1))
        return D;
    // Nor is a target weather no air has (a box left blank or mistyped during the run):
    // the distance is not carried toward it.
    if (!IsAirWeather(t2, p2))
        return D;
    return D + D * PpmFactor * (B / 10000.0) * (760.0 / 1013.25) *
                   (p1 / (1.0 + t1 / 273.16) - p2 / (1.0 + t2 / 273.16));
}
