#pragma once

// The air a total station can be set up in. A weather reading outside it is no reading:
// a reply of another kind (an angle record read as the weather) or fields the instrument
// never filled. Every driver's weather read holds its values against this one range.
inline constexpr double LowestAirPressureHpa = 300.0;
inline constexpr double HighestAirPressureHpa = 1200.0;
inline constexpr double LowestAirTemperatureC = -60.0;
inline constexpr double HighestAirTemperatureC = 70.0;

// Both values within the range, bounds included.
inline constexpr bool IsAirWeather(double temperatureC, double pressureHpa)
{
    return temperatureC >= LowestAirTemperatureC && temperatureC <= HighestAirTemperatureC &&
           pressureHpa >= LowestAirPressureHpa && pressureHpa <= HighestAirPressureHpa;
}
