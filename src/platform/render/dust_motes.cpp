// Dust motes in a lamp's light: places by time, lit as the lamp lights a surface.
#include "platform/render/dust_motes.h"

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

/// A fraction 0..1 from a mote's index and a salt (integer hash, the same on every run).
float Hash01(uint32_t seed, uint32_t index, uint32_t salt) {
    uint32_t h = seed * 0x9E3779B1u ^ (index + 0x7F4A7C15u) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return float(h >> 8) / float(1u << 24);
}

/// How much of a lamp reaches `point`: full near it, nothing at its range, within its cone
/// for a spot light (as the lit shader has it).
float Reach(const LocalLight& light, Vec3 lightPosition, Vec3 lightForward, Vec3 point) {
    const Vec3 toLight = lightPosition - point;
    const float d = glm::length(toLight);
    const float range = std::max(light.range, 1e-3f);
    const float reach = std::clamp(1 - d * d / (range * range), 0.f, 1.f);
    float a = reach * reach / (1 + 0.05f * d * d);
    if (light.kind == LocalLight::Kind::spot && d > 1e-4f) {
        const float half = glm::radians(std::clamp(light.spotAngle, 1.f, 179.f) * 0.5f);
        const float cosOuter = std::cos(half), cosInner = std::cos(half * 0.8f);
        const float t = std::clamp((glm::dot(-toLight / d, lightForward) - cosOuter) / (cosInner - cosOuter), 0.f, 1.f);
        a *= t * t * (3 - 2 * t);
    }
    return a;
}

}  // namespace

Vec3 DustMotes::Center() const { return transform().position() - Vec3(0, below, 0); }

std::vector<DustMotes::Mote> DustMotes::MotesAt(double seconds, const LocalLight& light) const {
    std::vector<Mote> motes;
    const int n = std::max(count, 0);
    motes.reserve(size_t(n));
    const Vec3 center = Center();
    const Vec3 lightPosition = light.transform().position(), lightForward = light.transform().forward();
    const float r = std::max(radius, 1e-3f);
    // Light as the shader adds it, scaled down to a mote's share; display values for the sprite.
    const float strength = std::max(light.intensity, 0.f);
    for (int i = 0; i < n; ++i) {
        const auto u = [&](uint32_t salt) { return Hash01(seed, uint32_t(i), salt); };
        // An even spread through the ball: a direction, and a radius by the cube root.
        const float z = u(1) * 2 - 1, phi = u(2) * 6.2831853f;
        const float s = std::sqrt(std::max(0.f, 1 - z * z)), along = std::cbrt(u(3)) * (r - drift);
        Vec3 p(s * std::cos(phi) * along, z * along, s * std::sin(phi) * along);
        // Slow wandering on three unrelated beats, and a slow sink that wraps round the ball.
        const float t = float(std::fmod(seconds, 3600.0));
        p += drift * Vec3(std::sin(t * (0.21f + 0.2f * u(4)) + 6.2831853f * u(5)),
                          std::sin(t * (0.17f + 0.2f * u(6)) + 6.2831853f * u(7)) * 0.5f,
                          std::sin(t * (0.19f + 0.2f * u(8)) + 6.2831853f * u(9)));
        const float span = 2 * r;
        p.y = std::fmod(p.y + r - fallSpeed * t + span * 64, span) - r;
        // Fading in and out at the ball's edge hides the wrap.
        const float edge = std::clamp(1 - glm::dot(p, p) / (r * r), 0.f, 1.f);
        Mote m;
        m.position = center + p;
        m.light = std::min(1.f, Reach(light, lightPosition, lightForward, m.position) * strength) * edge;
        const Color c = light.color;
        m.color = Color{c.r, c.g, c.b, opacity * m.light};
        motes.push_back(m);
    }
    return motes;
}

}  // namespace hd
