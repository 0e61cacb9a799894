/*
 * Keeps a list of surface marks in the order they were made, capped per kind, and works out how
 * each should look. Adding a mark may evict an older one of its kind; the frame update then ages
 * the marks and drops those past their lifetime. Nothing is drawn here: opacity and quad corners
 * are computed on request from a mark's stored values.
 */
#include "platform/render/decals.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace hd {
namespace {

constexpr const char* kPoolObject = "Decals";
constexpr float kLift = 0.012f;

struct DecalLook {
    float size;
    Color color;
};

DecalLook LookOf(DecalKind kind) {
    switch (kind) {
    case DecalKind::bulletHole: return {0.14f, {0.08f, 0.07f, 0.06f, 0.95f}};
    case DecalKind::blood: return {0.7f, {0.35f, 0.02f, 0.02f, 0.9f}};
    case DecalKind::scorch: return {3.2f, {0.05f, 0.045f, 0.04f, 0.85f}};
    case DecalKind::count: break;
    }
    return {0.1f, {0, 0, 0, 1}};
}

}  // namespace

DecalPool& DecalPool::In(Engine& engine) {
    if (GameObject* o = engine.Find(kPoolObject))
        if (auto* pool = o->GetComponent<DecalPool>()) return *pool;
    return engine.CreateObject(kPoolObject).AddComponent<DecalPool>();
}

// The returned reference points into the vector, so use it before the next Add or Advance, which
// may move or erase marks.
const Decal& DecalPool::Add(DecalKind kind, Vec3 point, Vec3 normal, float size) {
    const size_t k = size_t(kind);
    // At least 1, so a full pool holds a mark of this kind and the search below cannot end at
    // end(), which erase must not be given.
    const int cap = std::max(capacity[k], 1);
    // Full: the oldest mark of the kind goes (marks are kept in the order they were made).
    if (CountOf(kind) >= cap) {
        auto oldest = std::find_if(decals_.begin(), decals_.end(), [&](const Decal& d) { return d.kind == kind; });
        decals_.erase(oldest);
    }
    const DecalLook look = LookOf(kind);
    Decal d;
    d.kind = kind;
    d.position = point;
    d.normal = glm::length(normal) > 1e-6f ? glm::normalize(normal) : Vec3(0, 1, 0);
    // A bullet hole without a given size comes out between 0.112 and 0.175 across.
    d.size = size > 0 ? size : look.size * random_.Range(0.8f, 1.25f);
    d.spin = random_.Range(0.f, 6.2831853f);
    d.color = look.color;
    d.lifetime = std::max(lifetime[k], 0.01f);
    decals_.push_back(d);
    return decals_.back();
}

void DecalPool::Update() { Advance(engine().time().deltaTime); }

void DecalPool::Advance(float dt) {
    for (Decal& d : decals_) d.age += dt;
    std::erase_if(decals_, [](const Decal& d) { return d.age >= d.lifetime; });
}

int DecalPool::CountOf(DecalKind kind) const {
    return int(std::count_if(decals_.begin(), decals_.end(), [&](const Decal& d) { return d.kind == kind; }));
}

float DecalPool::Opacity(const Decal& decal) const {
    // With a lifetime of 30 and a fraction of 0.3, fading starts at 21 seconds, and at 25.5 the
    // opacity is 4.5 / 9 = 0.5.
    const float fadeStart = decal.lifetime * (1 - std::clamp(fadeFraction, 0.f, 1.f));
    if (decal.age <= fadeStart) return 1;
    return std::clamp((decal.lifetime - decal.age) / std::max(decal.lifetime - fadeStart, 1e-6f), 0.f, 1.f);
}

std::array<Vec3, 4> DecalPool::Corners(const Decal& decal, float size, Vec2 offset) {
    const Vec3 n = decal.normal;
    // Any axis in the surface, turned by the mark's spin.
    const Vec3 seed = std::abs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    // The seed changes for near-vertical normals because the cross product of parallel vectors is
    // zero and cannot be normalised.
    const Vec3 a = glm::normalize(glm::cross(seed, n));
    const Vec3 b = glm::cross(n, a);
    const float c = std::cos(decal.spin), s = std::sin(decal.spin);
    const Vec3 u = a * c + b * s, v = b * c - a * s;
    const Vec3 center = decal.position + n * kLift + u * offset.x + v * offset.y;
    const float h = size * 0.5f;
    // The corners run counter-clockwise seen from the side the normal points to.
    return {center - u * h - v * h, center + u * h - v * h, center + u * h + v * h, center - u * h + v * h};
}

}  // namespace hd
