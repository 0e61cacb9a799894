#pragma once
// Three whole numbers for saved and generated records: positions in whole units, rotations
// in whole Euler degrees. Made from floats by truncation toward zero.
#include "persistence/record.h"
#include "platform/core/math.h"

namespace hd {

struct BrimVector {
    int x = 0;
    int y = 0;
    int z = 0;

    BrimVector() = default;
    BrimVector(float x, float y, float z = 0);
    explicit BrimVector(Vec2 point);
    explicit BrimVector(Vec3 point);
    /// The rotation's Euler angles in degrees, each in 0..359.
    explicit BrimVector(Quat rotation);

    Vec3 GetVector3() const { return {float(x), float(y), float(z)}; }
    Vec3 GetVector2() const { return {float(x), float(y), 0}; }
    /// The rotation with Euler angles (x, y, z) in degrees.
    Quat GetQuaternion() const { return math::EulerDegrees(GetVector3()); }

    bool operator==(const BrimVector&) const = default;

    HD_RECORD(BrimVector, x, y, z)
};

}  // namespace hd
