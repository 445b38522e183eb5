#pragma once
// The four-parameter plane similarity transformation (shift, rotation, scale) between two
// coordinate systems, fitted by least squares to points known in both:
//   x' = dx + b x - a y
//   y' = dy + a x + b y
// with scale m = sqrt(a^2 + b^2) and rotation theta (a = m sin theta, b = m cos theta,
// reckoned from the X axis towards the Y axis).
#include <cstdint>
#include <memory>

#include "foundation/value_types.h"
#include "network/adjust_cal.h"

// The formula above with loose parameters.
coor_2 HelmertPoint(double dx, double dy, double a, double b, coor_2 point);

// A finished transformation that converts single points.
class T2DRCdCnvtor {
public:
    // mode 0: p1 is the rotation (d.mmss), p2 the scale (ppm); mode 1: p1 is a, p2 is b;
    // any other mode sets only Dx and Dy.
    T2DRCdCnvtor(double dx, double dy, double p1, double p2, std::uint8_t mode);

    coor_2 Transform(double x, double y) const;

    double a = 0.0;
    double b = 0.0;
    double Dx = 0.0;
    double Dy = 0.0;
    double ScalePpm = 0.0;
    double Rotation = 0.0;  // d.mmss
};

// The estimator. Input text in Lines:
//   line 0: sigma0, free-scale flag ("1" estimates the scale, anything else holds it at 1),
//           robust function (1..4 on, anything else off), critical value;
//   lines 1..: name, x and y in the target system, x and y in the system to transform.
// Observation 2i is x and 2i + 1 is y of point i in the target system (kinds 7 and 8).
//
// Adjust refuses input it cannot fit (Status below 0, results 0, X empty): fewer than two
// points with distinct coordinates in both systems, a sigma0 that is not above 0, or a
// robust function that is not an integer.
class T2DCnvtParam : public TadjustCal {
public:
    static constexpr std::int32_t StatusNoStartPoints = -2;  // no two distinct common points
    static constexpr std::int32_t StatusBadSigma = -3;       // sigma0 <= 0
    static constexpr std::int32_t StatusBadHeader = -4;      // robust function not an integer

    std::int32_t CommonPointCount = 0;
    coor_2s FromPoints;   // in the system to be transformed
    coor_2s ToPoints;     // the same points in the target system
    twoarray Covariance1; // optional covariances of the two point sets, 2n square
    twoarray Covariance2;
    bool FreeScale = false;
    double Dx = 0.0;
    double Dy = 0.0;
    double ScalePpm = 0.0;
    double Rotation = 0.0;  // d.mmss in [0, 360)
    double ResultM0 = 0.0;

    int HeaderLineCount() override { return 1; }
    void ParseInput() override;
    void Prepare() override;
    void Adjust() override;

    // A converter built from the results; the caller owns it.
    std::unique_ptr<T2DRCdCnvtor> CreateConverter() const;

private:
    bool headerValid_ = true;
};
