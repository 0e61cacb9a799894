#include "platform/render/camera.h"

#include "platform/core/engine.h"

namespace hd {

Frustum Frustum::FromMatrix(const Mat4& m) {
    // Rows of the matrix combine into the clip planes (GL clip space, -w <= x, y, z <= w).
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f;
    f.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (Vec4& p : f.planes) p /= glm::length(Vec3(p));
    return f;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vec4& p : planes) {
        // The box corner farthest along the plane normal.
        const Vec3 corner(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y,
                          p.z >= 0 ? box.max.z : box.min.z);
        if (glm::dot(Vec3(p), corner) + p.w < 0) return false;
    }
    return true;
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Camera frame without scale; view space looks down -Z, the camera down +Z.
    const Mat4 cameraToWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec3 nearPoint = ScreenToWorldPoint(Vec3(screen, nearClipPlane));
    const Vec3 farPoint = ScreenToWorldPoint(Vec3(screen, farClipPlane));
    return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
    const Vec4 clip = projectionMatrix() * view;
    const float distance = -view.z;
    if (std::abs(clip.w) < 1e-7f) return Vec3(0, 0, distance);
    const Vec2 ndc = Vec2(clip) / clip.w;
    return Vec3((ndc.x * 0.5f + 0.5f) * float(pixelSize.x), (ndc.y * 0.5f + 0.5f) * float(pixelSize.y), distance);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    // Point on the view ray at view depth z: scale the view-space direction through the pixel.
    const Vec2 ndc(screen.x / float(pixelSize.x) * 2 - 1, screen.y / float(pixelSize.y) * 2 - 1);
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const Vec3 local(ndc.x * tanHalf * aspect() * screen.z, ndc.y * tanHalf * screen.z, screen.z);
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Camera* Camera::main(const Engine& engine) {
    Camera* first = nullptr;
    for (Camera* camera : engine.FindComponents<Camera>()) {
        if (!camera->enabled()) continue;
        if (camera->gameObject().CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

}  // namespace hd
