#pragma once
// The base of the network adjustments: the network observation text and its point list.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "network/adjust_cal.h"

class TNetAdjust : public TadjustCal {
public:
    // A store of type T (a TNetAdjust) holding a copy of lines as its text.
    template <class T>
    static std::unique_ptr<T> CreateFromLines(const std::vector<std::string>& lines) {
        auto net = std::make_unique<T>();
        net->TextLines.insert(net->TextLines.end(), lines.begin(), lines.end());
        return net;
    }

    std::vector<std::string> TextLines;       // the text; cleaned in place by CollectPointNames
    std::vector<std::string> NetPointNames;   // every point once, in index order
    std::int32_t PointCount = 0;
    std::int32_t KnownCount = 0;              // known points that the station section uses

    virtual void SetDefaults() = 0;
    virtual void CollectPointNames() = 0;
    virtual void ParseObservations() = 0;

    // Position of the upper-cased name in NetPointNames; -1 when absent.
    std::int32_t IndexOfPoint(const std::string& name) const;

    // Orders NetPointNames: the points without a known-point line first, then the known
    // points that NetPointNames holds, each group sorted by the byte order of the
    // upper-cased UTF-8 names. Sets PointCount and KnownCount; returns the number of
    // points without a known-point line.
    std::int32_t OrderPointNames(const std::vector<std::string>& known);

protected:
    // Sets the network's critical value; a derived class calls SetDefaults in its own
    // constructor (a base constructor cannot reach the override).
    TNetAdjust();

    // Rebuilds the name index after NetPointNames changed.
    void IndexPointNames();

private:
    std::unordered_map<std::string, std::int32_t> pointIndex_;
};
