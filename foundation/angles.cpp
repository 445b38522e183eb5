#include "foundation/angles.h"

double DmsToDeg(double) { return 0.0; }
double DegToDms(double) { return 0.0; }
double DegToRad(double x) { return (x * Pi) / 180.0; }
double RadToDms(double) { return 0.0; }
double RadTextToDms(std::string_view) { return 0.0; }
double DmsToRad(double) { return 0.0; }
double DmsTextToRad(std::string_view) { return 0.0; }
std::string RadToDmsText(double, int) { return {}; }
double RadToSeconds(double x) { return x * Rho; }
double Normalize2Pi(double) { return 0.0; }
double ReverseAzimuth(double) { return 0.0; }
double AngleDiff(double, double) { return 0.0; }
double MeanAngle(double, double, int) { return 0.0; }
bool IsDmsText(std::string_view) { return false; }
bool IsAngle0To360(double x) { return x >= 0.0 && x < 360.0; }
bool IsZenithOfFace(double, bool) { return false; }
bool IsZenithTextOfFace(std::string_view, bool) { return false; }
bool WithinLimit(double, double) { return false; }
