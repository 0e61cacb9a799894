#pragma once
// The camera: perspective projection, screen rays, world-to-screen conversion and the
// view frustum used for culling. A camera looks along its transform's forward (+Z) with
// its up (+Y) up and its right (+X) to the right of the screen.
//
// Screen points are pixels with the origin at the bottom-left corner and y up.
#include "platform/core/object.h"
#include "platform/render/mesh.h"

#include <array>

namespace hd {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  ///< unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Six planes (normal pointing inside, `dot(n, p) + d >= 0` inside) of a view volume.
struct Frustum {
    std::array<Vec4, 6> planes{};
    static Frustum FromMatrix(const Mat4& viewProjection);
    /// False only when the box is surely outside (boxes near corners may pass).
    bool Intersects(const Bounds& worldBox) const;
};

class Camera : public Component {
public:
    float fieldOfView = 60;       ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 500;
    Color backgroundColor{0.08f, 0.08f, 0.1f, 1};
    int depth = 0;                ///< cameras draw in ascending depth
    /// Size of the picture in pixels; the renderer keeps it equal to the window.
    IVec2 pixelSize{1280, 720};

    float aspect() const { return pixelSize.y > 0 ? float(pixelSize.x) / float(pixelSize.y) : 1.0f; }
    /// World to view space (GL convention: the camera looks down -Z of view space).
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
    Frustum frustum() const { return Frustum::FromMatrix(viewProjectionMatrix()); }

    /// The ray from the camera through a screen point.
    Ray ScreenPointToRay(Vec2 screenPoint) const;
    /// x, y: pixels; z: distance in front of the camera along its forward (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Inverse of WorldToScreenPoint: z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;

    /// The camera tagged "MainCamera", else the first enabled camera; null when there is none.
    static Camera* main(const Engine& engine);
};

}  // namespace hd
