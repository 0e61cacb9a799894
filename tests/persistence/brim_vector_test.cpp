/*
 * Pins how float vectors and rotations become whole numbers and come back. The constructors cut
 * fractions toward zero, rotations pass through a quaternion in both directions, and the JSON
 * tests fix the written text and what a missing field reads as.
 */
#include "persistence/brim_vector.h"

#include <gtest/gtest.h>

#include <limits>

namespace hd {
namespace {

TEST(BrimVector, ConstructorsTruncateTowardZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<BrimVector, BrimVector> cases[] = {
        {BrimVector(Vec3(-1.7f, 2.9f, 0.5f)), BrimVector(-1, 2, 0)},
        {BrimVector(3.99f, -0.99f), BrimVector(3, 0, 0)},
        {BrimVector(1.5f, 2.5f, -3.5f), BrimVector(1, 2, -3)},
        {BrimVector(Vec2(7.9f, -7.9f)), BrimVector(7, -7, 0)},
        {BrimVector(Vec3(nan, inf, -inf)),
         BrimVector(0, float(std::numeric_limits<int>::max()), float(std::numeric_limits<int>::min()))},
        {BrimVector(Vec3(5e9f, -5e9f, 1e-9f)),
         BrimVector(float(std::numeric_limits<int>::max()), float(std::numeric_limits<int>::min()), 0)},
    };
    for (const auto& [made, expected] : cases) {
        EXPECT_EQ(made, expected) << made.x << "," << made.y << "," << made.z;
    }
}

TEST(BrimVector, RotationsKeepWholeDegrees) {
    struct Case {
        Vec3 euler;
        BrimVector expected;
    };
    // Angles end up from 0 to 359, so -90 becomes 270. Fractions are cut, yet 30 must not fall to
    // 29 through rounding in the quaternion.
    const Case cases[] = {
        {{0, 90, 0}, BrimVector(0, 90, 0)},
        {{0, -90, 0}, BrimVector(0, 270, 0)},
        {{0, 180.7f, 0}, BrimVector(0, 180, 0)},
        {{30, 45, 10}, BrimVector(30, 45, 10)},
        {{0, 359.99999f, 0}, BrimVector(0, 0, 0)},
        {{0, 720, 0}, BrimVector(0, 0, 0)},
    };
    for (const auto& c : cases) {
        BrimVector made(math::EulerDegrees(c.euler));
        EXPECT_EQ(made, c.expected) << c.euler.x << "," << c.euler.y << "," << c.euler.z << " -> " << made.x << ","
                                    << made.y << "," << made.z;
        // Going through the quaternion again must not lose a degree.
        EXPECT_EQ(BrimVector(made.GetQuaternion()), c.expected);
    }
}

TEST(BrimVector, ReadsBackAsFloats) {
    BrimVector v(4, -5, 6);
    EXPECT_EQ(v.GetVector3(), Vec3(4, -5, 6));
    EXPECT_EQ(v.GetVector2(), Vec3(4, -5, 0));
}

TEST(BrimVector, JsonFormIsXYZ) {
    EXPECT_EQ(Json(BrimVector(1, -2, 3)).dump(), R"({"x":1,"y":-2,"z":3})");
    // Fields are found by name in any order, and the absent y reads as 0.
    EXPECT_EQ(Json::parse(R"({"z":3,"x":1})").get<BrimVector>(), BrimVector(1, 0, 3));
}

}  // namespace
}  // namespace hd
