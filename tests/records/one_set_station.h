#pragma once
// A one-set TS30 station file of two targets, its set weather and P1's target weather given:
// the station the read-back tests re-reduce.

#include <string>
#include <vector>

namespace one_set_station {

// One set with the set weather given; P1 carries the target weather given, P2 a plausible
// one unlike the instrument's.
inline std::vector<std::string> StationWithWeather(const std::string& setWeather, const std::string& p1Weather)
{
    return {"*S",
            "CONTROL,Leica,TS30,439112,282.0,3891.0,0.00,0.00",
            "O,R",
            "晴",
            "1:P1,\t2:P2",
            "=1",
            "0,1.5000," + setWeather + ",2024-03-05 12:00:00,12:10:00",
            "+1,1,1,1,1.5000,1," + p1Weather + ",0.00,0.00,0.00",
            "0,10.20300,190.20300,0.00,10.203000",
            "0,89.30150,270.29450,0.00,89.301500",
            "0,120.4387,120.4387,0.0,120.4387",
            "+2,1,1,1,1.6000,1,12.00,1013.00,0.00,0.00,0.00",
            "0,130.15120,310.15120,0.00,130.151200",
            "0,92.15270,267.44330,0.00,92.152700",
            "0,85.1070,85.1070,0.0,85.1070"};
}

}  // namespace one_set_station
