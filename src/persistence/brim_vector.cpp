#include "persistence/brim_vector.h"

#include <cmath>
#include <limits>

namespace hd {
namespace {

// Truncation toward zero that stays defined for any float: NaN gives 0, values past the
// int range give its ends.
int Truncate(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return int(v);
}

// Euler angles read back from a quaternion carry float noise (90 comes back as 89.99997);
// a whole degree that close is the degree that was meant, so it is not truncated away.
int WholeDegrees(float degrees) {
    float nearest = std::round(degrees);
    int whole = std::fabs(degrees - nearest) < 1e-3f ? int(nearest) : Truncate(degrees);
    return whole % 360;
}

}  // namespace

BrimVector::BrimVector(float x, float y, float z) : x(Truncate(x)), y(Truncate(y)), z(Truncate(z)) {}

BrimVector::BrimVector(Vec2 point) : BrimVector(point.x, point.y, 0) {}

BrimVector::BrimVector(Vec3 point) : BrimVector(point.x, point.y, point.z) {}

BrimVector::BrimVector(Quat rotation) {
    Vec3 e = math::ToEulerDegrees(rotation);
    x = WholeDegrees(e.x);
    y = WholeDegrees(e.y);
    z = WholeDegrees(e.z);
}

}  // namespace hd
