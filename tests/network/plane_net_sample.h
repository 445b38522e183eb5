#pragma once
// Network texts written from true coordinates, for the plane adjustment's tests and
// benchmark: every reading is what an error-free instrument would give (directions to
// 0.01", distances to 0.1 mm), plus what the caller plants.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "foundation/plane_geometry.h"

namespace netsample {

struct XY {
    double x = 0.0;
    double y = 0.0;
};

// One reading as written: kind 'L', 'S' or 'A'; value as the text holds it (radians or
// metres after reading back); sigma < 0 when the line has no fourth field.
struct Reading {
    std::string station;
    std::string target;
    char kind = 'L';
    double value = 0.0;
    double sigma = -1.0;
};

class NetText {
public:
    NetText& Point(const std::string& name, double x, double y) {
        points_[name] = {x, y};
        return *this;
    }
    // A known-point line for a point given before.
    NetText& Known(const std::string& name) {
        known_.push_back(name);
        return *this;
    }
    // Starts a station block whose directions are the azimuths less orientationDeg.
    NetText& Station(const std::string& name, double orientationDeg = 0.0) {
        blocks_.push_back("\x01" + name);
        station_ = name;
        orientation_ = DegToRad(orientationDeg);
        return *this;
    }
    NetText& L(const std::string& target, double errorSec = 0.0) {
        const double r = Normalize2Pi(Az(station_, target) - orientation_ + errorSec / Rho);
        const std::string text = FloatToStrFmt(RadToDms(r), 6);
        readings_.push_back({station_, target, 'L', DmsToRad(StrToFloatSafe(text)), -1.0});
        blocks_.push_back(target + ",L," + text);
        return *this;
    }
    NetText& S(const std::string& target, double errorMm = 0.0) {
        const std::string text = FloatToStrFmt(Dist(station_, target) + errorMm / 1000.0, 4);
        readings_.push_back({station_, target, 'S', StrToFloatSafe(text), -1.0});
        blocks_.push_back(target + ",S," + text);
        return *this;
    }
    // An azimuth line; sigma < 0 writes no fourth field (a fixed azimuth).
    NetText& A(const std::string& target, double sigma = -1.0, double errorSec = 0.0) {
        const double a = Normalize2Pi(Az(station_, target) + errorSec / Rho);
        const std::string text = FloatToStrFmt(RadToDms(a), 6);
        readings_.push_back({station_, target, 'A', DmsToRad(StrToFloatSafe(text)), sigma});
        std::string line = target + ",A," + text;
        if (sigma >= 0.0) line += "," + FloatToStrFmt(sigma, 0, 0);
        blocks_.push_back(line);
        return *this;
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines{"1.8,2,2"};
        for (const std::string& k : known_) {
            const XY p = points_.at(k);
            lines.push_back(k + "," + FloatToStrFmt(p.x, 4) + "," + FloatToStrFmt(p.y, 4));
        }
        for (const std::string& b : blocks_) lines.push_back(b[0] == '\x01' ? b.substr(1) : b);
        return lines;
    }

    double Az(const std::string& a, const std::string& b) const {
        const XY p = points_.at(a), q = points_.at(b);
        return AzimuthOf(q.x - p.x, q.y - p.y);
    }
    double Dist(const std::string& a, const std::string& b) const {
        const XY p = points_.at(a), q = points_.at(b);
        return std::hypot(q.x - p.x, q.y - p.y);
    }
    XY At(const std::string& name) const { return points_.at(name); }
    const std::vector<Reading>& Readings() const { return readings_; }

private:
    std::map<std::string, XY> points_;
    std::vector<std::string> known_;
    std::vector<std::string> blocks_;
    std::vector<Reading> readings_;
    std::string station_;
    double orientation_ = 0.0;
};

// Deterministic noise in [-1, 1], summed from uniforms so that it leans to the middle.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double Next() {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            state_ = state_ * 1664525u + 1013904223u;
            sum += static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
        }
        return (sum / 3.0) * 2.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// A grid of rows x cols points about spacing metres apart (G00, G01, ...), the four
// corners known. Every point is a station observing its neighbours up to two steps
// along a row or column and one step diagonally; each pair's distance is measured once,
// for the first maxDistances pairs.
struct Grid {
    NetText text;
    std::vector<std::string> names;
    std::vector<std::string> known;
    int directions = 0;
    int distances = 0;
};

inline Grid MakeGrid(int rows, int cols, double spacing, double dirNoiseSec, double distNoiseMm,
                     int maxDistances, std::uint32_t seed) {
    Grid g;
    Noise noise(seed);
    auto name = [cols](int r, int c) {
        const int i = r * cols + c;
        return std::string("G") + (i < 10 ? "0" : "") + FloatToStrFmt(i, 0, 0);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            g.names.push_back(name(r, c));
            g.text.Point(name(r, c), 10000.0 + r * spacing + 0.1 * spacing * noise.Next(),
                         20000.0 + c * spacing + 0.1 * spacing * noise.Next());
        }
    g.known = {name(0, 0), name(0, cols - 1), name(rows - 1, 0), name(rows - 1, cols - 1)};
    for (const std::string& k : g.known) g.text.Known(k);

    const int offsets[][2] = {{0, 1}, {1, 1},  {1, 0},  {1, -1}, {0, -1}, {-1, -1},
                              {-1, 0}, {-1, 1}, {0, 2}, {2, 0},  {0, -2}, {-2, 0}};
    std::map<std::pair<int, int>, bool> measured;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            g.text.Station(name(r, c), 360.0 * (0.5 + 0.5 * noise.Next()));
            const int self = r * cols + c;
            for (const auto& o : offsets) {
                const int rr = r + o[0], cc = c + o[1];
                if (rr < 0 || rr >= rows || cc < 0 || cc >= cols) continue;
                g.text.L(name(rr, cc), dirNoiseSec * noise.Next());
                ++g.directions;
                const int other = rr * cols + cc;
                const std::pair<int, int> key{std::min(self, other), std::max(self, other)};
                if (measured.count(key) || g.distances >= maxDistances) continue;
                measured[key] = true;
                g.text.S(name(rr, cc), distNoiseMm * noise.Next());
                ++g.distances;
            }
        }
    return g;
}

}  // namespace netsample
