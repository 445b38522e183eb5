#pragma once
// Angle units (packed d.mmss, decimal degrees, radians, seconds of arc), the
// normalisation of directions and the tests of typed or received angles.
// d.mmss: 12.3456 is 12 deg 34 min 56 sec; the sign of the value is the sign of the angle.

#include <string>
#include <string_view>

inline constexpr double Pi = 3.141592653589793;
inline constexpr double TwoPi = 2.0 * Pi;
inline constexpr double Rho = 206264.80624709636;  // seconds of arc in one radian

// d.mmss to degrees, through the 9-decimal text of the value (no minute check:
// 12.6 gives 13).
double DmsToDeg(double x);
// Degrees to d.mmss; seconds are not rounded (rounding happens when written).
double DegToDms(double x);
double DegToRad(double x);
// d.mmss of the direction normalised into one turn.
double RadToDms(double x);
double RadTextToDms(std::string_view text);
// Not normalised: sign and size are kept.
double DmsToRad(double x);
double DmsTextToRad(std::string_view text);
// FloatToStrFmt(RadToDms(x), 12, decimals).
std::string RadToDmsText(double x, int decimals);
double RadToSeconds(double x);

// The direction in [0, 2pi); a negative exact multiple of 2pi gives 2pi.
double Normalize2Pi(double x);
double ReverseAzimuth(double az);
// a - b in (-pi, pi].
double AngleDiff(double a, double b);
// Mean direction in radians of a and b given in unit 0 d.mmss, 1 degrees,
// 2 radians. Not taken across zero: 359 and 1 degrees give 180.
double MeanAngle(double a, double b, int unit);

// A valid d.mmss direction in [0, 360): minutes and seconds 00..59. Empty text
// is valid (taken as 0); other text that is not a number is not.
bool IsDmsText(std::string_view text);
bool IsAngle0To360(double x);
// Zenith of face left <= 180, of face right >= 180 (d.mmss or degrees alike).
bool IsZenithOfFace(double x, bool faceLeft);
bool IsZenithTextOfFace(std::string_view text, bool faceLeft);
// value >= 0 and within limit; a limit <= 0 means no limit.
bool WithinLimit(double value, double limit);
