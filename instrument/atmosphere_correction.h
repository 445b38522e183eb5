#pragma once

// Re-reduces a slope distance from the weather the instrument used (t1 in degrees C,
// p1 in hPa) to the weather observed at the target (t2, p2). B is the pressure
// coefficient of the instrument's ppm formula, held as 10000 times its value
// (TTheodoliteServer::AtmosB). Equal weather, compared in single precision as the
// instrument stores it, returns D unchanged; so does a set weather or a target weather
// outside the air's range (instrument/weather_range.h), 0 hPa (the instrument's weather
// was never read) and NaN included.
double CorrectDistanceForAtmosphere(double B, float t1, float p1, double D, float t2, float p2);
