/*
 * Checks the camera's geometry without a renderer: rays through pixels, conversion between world
 * and screen points, frustum culling, box transformation and the choice of main camera. The
 * fixture poses one tilted camera and gives it a picture size by hand, and its tests derive their
 * expected values from that camera's own axes and planes. The last two tests build what they need
 * themselves.
 */
#include "platform/render/render.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

constexpr float kEps = 1e-3f;

class CameraMath : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& object = engine_.CreateObject("camera");
        object.transform().SetPosition({2, 10, -6});
        object.transform().LookAt({0, 0, 0});
        camera_ = &object.AddComponent<Camera>();
        // No renderer exists here to supply a picture size, so it is set directly. The screen
        // centre that the tests expect, (400, 300), is half of it.
        camera_->pixelSize = {800, 600};
    }
    Engine engine_;
    Camera* camera_ = nullptr;
};

TEST_F(CameraMath, ScreenCentreRayRunsAlongForward) {
    const Ray ray = camera_->ScreenPointToRay({400, 300});
    EXPECT_NEAR(glm::distance(ray.direction, camera_->transform().forward()), 0, kEps);
    // A ray starts on the near plane and not at the eye, so on the central axis its origin lies
    // exactly nearClipPlane away from the camera.
    EXPECT_NEAR(glm::distance(ray.origin, camera_->transform().position()), camera_->nearClipPlane, kEps);
}

TEST_F(CameraMath, WorldAndScreenPointsConvertBothWays) {
    const Vec3 points[] = {{0, 0, 0}, {3, 1, 2}, {-4, 0, 5}, {1, -2, -1}};
    for (Vec3 world : points) {
        // The z of a screen point carries its depth, which ScreenToWorldPoint needs to find the
        // same world point again.
        const Vec3 screen = camera_->WorldToScreenPoint(world);
        EXPECT_GT(screen.z, 0) << "in front of the camera";
        EXPECT_NEAR(glm::distance(camera_->ScreenToWorldPoint(screen), world), 0, 1e-2f);
        // The ray through the pixel passes through the point.
        const Ray ray = camera_->ScreenPointToRay(Vec2(screen));
        // The dot product is the distance along the ray to the point nearest to world. This holds
        // for a direction of length one.
        const Vec3 closest = ray.GetPoint(glm::dot(world - ray.origin, ray.direction));
        EXPECT_NEAR(glm::distance(closest, world), 0, 1e-2f);
    }
}

TEST_F(CameraMath, ScreenAxesFollowTheCamera) {
    const Transform& t = camera_->transform();
    const Vec3 ahead = t.position() + t.forward() * 10.0f;
    struct Case {
        Vec3 offset;
        int xSign;
        int ySign;
    };
    const Case cases[] = {{t.right(), 1, 0}, {-t.right(), -1, 0}, {t.up(), 0, 1}, {-t.up(), 0, -1}};
    const Vec3 centre = camera_->WorldToScreenPoint(ahead);
    EXPECT_NEAR(centre.x, 400, kEps);
    EXPECT_NEAR(centre.y, 300, kEps);
    for (const Case& c : cases) {
        const Vec3 s = camera_->WorldToScreenPoint(ahead + c.offset);
        // Shifts under half a pixel count as none, so rounding on the axis that should stay still
        // does not read as movement.
        const auto sign = [](float v) { return std::abs(v) < 0.5f ? 0 : v > 0 ? 1 : -1; };
        EXPECT_EQ(sign(s.x - centre.x), c.xSign);
        EXPECT_EQ(sign(s.y - centre.y), c.ySign);
    }
    EXPECT_LT(camera_->WorldToScreenPoint(t.position() - t.forward()).z, 0) << "behind the camera";
}

TEST_F(CameraMath, FrustumKeepsWhatTheCameraSees) {
    const Frustum frustum = camera_->frustum();
    const Transform& t = camera_->transform();
    struct Case {
        const char* what;
        Vec3 center;
        float half;
        bool inside;
    };
    // The far case leaves the far plane at its default, which must therefore be nearer than 600
    // units. The last box is centred 0.1 ahead but reaches half a unit each way, so part of it
    // lies past the near plane.
    const Case cases[] = {
        {"at the look-at point", {0, 0, 0}, 0.5f, true},
        {"behind the camera", t.position() - t.forward() * 5.0f, 0.5f, false},
        {"far off to the side", t.position() + t.forward() * 10.0f + t.right() * 100.0f, 0.5f, false},
        {"past the far plane", t.position() + t.forward() * 600.0f, 1, false},
        {"large box straddling the edge", t.position() + t.forward() * 10.0f + t.right() * 10.0f, 5, true},
        {"nearer than the near plane but overlapping it", t.position() + t.forward() * 0.1f, 0.5f, true},
    };
    for (const Case& c : cases) {
        const Bounds box{c.center - Vec3(c.half), c.center + Vec3(c.half)};
        EXPECT_EQ(frustum.Intersects(box), c.inside) << c.what;
    }
}

TEST(CameraBounds, TransformedBoxHoldsEveryTransformedCorner) {
    const Bounds local{{-1, 0, -2}, {1, 3, 2}};
    const Mat4 m = glm::translate(Mat4(1), Vec3(5, 1, -3)) * glm::mat4_cast(math::EulerDegrees({30, 45, 10})) *
                   glm::scale(Mat4(1), Vec3(2, 1, 0.5f));
    const Bounds world = TransformBounds(local, m);
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick min or max per axis: i = 5 (binary 101) gives max.x, min.y,
        // max.z.
        const Vec3 corner(i & 1 ? local.max.x : local.min.x, i & 2 ? local.max.y : local.min.y,
                          i & 4 ? local.max.z : local.min.z);
        const Vec3 p = Vec3(m * Vec4(corner, 1));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(world.min[axis], p[axis] + kEps);
            EXPECT_GE(world.max[axis], p[axis] - kEps);
        }
    }
}

TEST(CameraLookup, MainPrefersTheTaggedCamera) {
    Engine engine;
    EXPECT_EQ(Camera::main(engine), nullptr);
    Camera& first = engine.CreateObject("a").AddComponent<Camera>();
    EXPECT_EQ(Camera::main(engine), &first);
    GameObject& tagged = engine.CreateObject("b");
    tagged.SetTag("MainCamera");
    Camera& main = tagged.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(engine), &main);
    // A disabled camera is passed over even with the tag, so the untagged one is found again.
    main.SetEnabled(false);
    EXPECT_EQ(Camera::main(engine), &first);
}

}  // namespace
}  // namespace hd
