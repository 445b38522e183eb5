#pragma once

// The air a total station can be set up in. A weather value outside it is no weather: a
// reply of another kind (an angle record read as the weather), fields the instrument never
// filled, or a box the surveyor left blank (read as 0) or mistyped. Every driver's weather
// read, every typed weather and every stored weather a distance is re-reduced from or
// toward is held against this one range.
//
// 300 hPa still admits the highest summits (about 330 hPa) and high plateaus (about 500 hPa
// at 5,500 m); 1600 hPa admits the deepest mine workings (1,400 to 1,500 hPa) with margin.
// Both refuse 0 and the small values of angles or heights read as weather.
inline constexpr double LowestAirPressureHpa = 300.0;
inline constexpr double HighestAirPressureHpa = 1600.0;
inline constexpr double LowestAirTemperatureC = -60.0;
inline constexpr double HighestAirTemperatureC = 70.0;

// Within the range, bounds included (NaN is not).
inline constexpr bool IsAirTemperature(double temperatureC)
{
    return temperatureC >= LowestAirTemperatureC && temperatureC <= HighestAirTemperatureC;
}

inline constexpr bool IsAirPressure(double pressureHpa)
{
    return pressureHpa >= LowestAirPressureHpa && pressureHpa <= HighestAirPressureHpa;
}

inline constexpr bool IsAirWeather(double temperatureC, double pressureHpa)
{
    return IsAirTemperature(temperatureC) && IsAirPressure(pressureHpa);
}
