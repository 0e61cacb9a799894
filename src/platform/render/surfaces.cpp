/*
 * Draws the colour, normal and roughness maps of each surface kind from layered noise, without
 * image files. GenerateSurface asks Sample for every texel's colour, height and roughness, then
 * turns the height differences between neighbours into normals. The noise and the height lookup
 * both wrap at the edges, which lets the maps repeat without a seam. SurfaceLibrary and
 * AllSurfaceMaps share one cache behind a mutex and fill it with the same seed and size, so the
 * result does not depend on which of them runs first.
 */
#include "platform/render/surfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <vector>

namespace hd {
namespace {

// Mixes a lattice point and a seed into 32 bits; unsigned overflow simply wraps. The shifts fold
// high bits into the low ones, which multiplication alone cannot do.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1: the largest is
// 16777215 / 16777216.
float Unit(uint32_t h) { return float(h >> 8) / float(1u << 24); }

// The slope is zero at t = 0 and t = 1, so neighbouring noise cells meet without a visible crease.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// Noise over a square that repeats every `period` lattice cells, so every map tiles.
class TileNoise {
public:
    TileNoise(uint32_t seed) : seed_(seed) {}

    /// Value noise 0..1 at (u, v) in 0..1, `period` cells across.
    float Value(float u, float v, int period, uint32_t layer = 0) const {
        // Blends the random values of the four lattice corners around the point. Corners are
        // wrapped before hashing: with period 4 and u = 0.99, x is 3.96, and its right-hand corner
        // 4 becomes 0, the same corner that u = 0 starts from.
        const float x = u * float(period), y = v * float(period);
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const float fx = Smooth(x - float(x0)), fy = Smooth(y - float(y0));
        auto at = [&](int i, int j) {
            return Unit(Hash(uint32_t(Wrap(i, period)), uint32_t(Wrap(j, period)), seed_ + layer * 101u));
        };
        const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
        return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
    }

    /// Fractal sum of value noise, 0..1.
    float Fbm(float u, float v, int period, int octaves, uint32_t layer = 0) const {
        // Each octave halves the amplitude and doubles the period. The period stays a whole
        // number, so every octave still tiles. Dividing by the amplitudes used (0.75 for two
        // octaves) brings the sum back to 0..1; `octaves` must be at least 1 or this divides zero
        // by zero.
        float sum = 0, amplitude = 0.5f, total = 0;
        for (int o = 0; o < octaves; ++o) {
            sum += amplitude * Value(u, v, period << o, layer + uint32_t(o));
            total += amplitude;
            amplitude *= 0.5f;
        }
        return sum / total;
    }

    /// Distance to the nearest of one random point per cell (Worley), in cells; and the
    /// nearest cell's random id.
    std::pair<float, uint32_t> Worley(float u, float v, int period, uint32_t layer = 0) const {
        const float x = u * float(period), y = v * float(period);
        const int cx = int(std::floor(x)), cy = int(std::floor(y));
        // Larger than any distance that can win: the point in the texel's own cell is at most
        // about 1.41 cells away.
        float best = 9;
        uint32_t id = 0;
        // The nearest point may lie in a neighbouring cell, so all nine are searched. The hash
        // takes the wrapped cell, but the position uses the unwrapped one, so distances stay right
        // across the map's edge.
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const uint32_t h = Hash(uint32_t(Wrap(cx + i, period)), uint32_t(Wrap(cy + j, period)), seed_ + 7777u + layer);
                const float px = float(cx + i) + Unit(h), py = float(cy + j) + Unit(h * 747796405u + 1);
                const float d = std::hypot(px - x, py - y);
                if (d < best) {
                    best = d;
                    id = h;
                }
            }
        return {best, id};
    }

private:
    // The remainder of a negative number is negative in C++, hence the second step: Wrap(-1, 4)
    // gives (-1 + 4) % 4 = 3.
    static int Wrap(int i, int period) { return ((i % period) + period) % period; }
    uint32_t seed_;
};

struct Texel {
    Vec3 colour;       ///< albedo, 0..1 (sRGB)
    float height;      ///< relief, 0..1
    float roughness;   ///< 0..1
};

Vec3 Mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

// Rises from 0 at edge0 to 1 at edge1, which must differ. Sample often uses 1 - Step, which gives
// 1 close to a point or an edge and fades to 0 away from it.
float Step(float edge0, float edge1, float x) { return Smooth(std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f)); }

// One texel of a kind at (u, v) in 0..1.
Texel Sample(SurfaceKind kind, const TileNoise& n, float u, float v) {
    switch (kind) {
    case SurfaceKind::concrete: {
        const float mottle = n.Fbm(u, v, 4, 5);
        const float grain = n.Value(u, v, 64, 9);
        // Full pit within 0.05 cells of a Worley point, none beyond 0.14. The same value darkens
        // the colour and lowers the height, so shade and relief line up.
        const float pit = 1 - Step(0.05f, 0.14f, n.Worley(u, v, 24).first);
        const float shade = 0.72f + 0.3f * mottle + 0.08f * grain - 0.25f * pit;
        return {Vec3(shade), 0.5f + 0.3f * grain * mottle - 0.4f * pit, 0.9f};
    }
    case SurfaceKind::tiles: {
        constexpr int kTiles = 4;
        const float tx = u * kTiles, ty = v * kTiles;
        // Distance to the nearest tile edge in tile widths: tx = 1.97 has the fraction 0.97 and so
        // gx = 0.03, which lies inside the grout's soft border of 0.02 to 0.05.
        const float gx = std::min(tx - std::floor(tx), 1 - (tx - std::floor(tx)));
        const float gy = std::min(ty - std::floor(ty), 1 - (ty - std::floor(ty)));
        const float grout = 1 - Step(0.02f, 0.05f, std::min(gx, gy));
        // Hashed with a fixed number instead of the noise's seed, so the tiles' relative shades
        // are the same for every seed.
        const float tile = Unit(Hash(uint32_t(tx), uint32_t(ty), 5));
        const float dirt = n.Fbm(u, v, 8, 4);
        const Vec3 face = Vec3(0.86f + 0.1f * tile) * (0.9f + 0.1f * dirt);
        return {Mix(face, Vec3(0.45f), grout), 1 - 0.6f * grout, 0.3f + 0.6f * grout + 0.1f * dirt};
    }
    case SurfaceKind::paintedMetal: {
        const float wear = n.Fbm(u, v, 4, 5);
        const float chip = Step(0.62f, 0.68f, wear * (0.7f + 0.3f * n.Value(u, v, 32, 3)));
        const float streak = n.Fbm(u, v, 2, 3, 4);
        const float grain = n.Value(u, v, 64, 9);
        const Vec3 paint = Vec3(0.8f + 0.15f * streak + 0.05f * grain);
        return {Mix(paint, Vec3(0.45f, 0.44f, 0.43f), chip), 0.6f + 0.05f * grain + 0.1f * wear - 0.25f * chip,
                0.45f + 0.25f * chip};
    }
    case SurfaceKind::rustedMetal: {
        const float rust = Step(0.42f, 0.62f, n.Fbm(u, v, 4, 6));
        const float flake = n.Value(u, v, 48, 6);
        const Vec3 metal = Vec3(0.62f + 0.1f * flake);
        const Vec3 orange = Mix(Vec3(0.55f, 0.27f, 0.12f), Vec3(0.75f, 0.42f, 0.2f), flake);
        return {Mix(metal, orange, rust), 0.5f + 0.35f * rust * flake, 0.35f + 0.6f * rust};
    }
    case SurfaceKind::wood: {
        constexpr int kPlanks = 4;
        const float px = u * kPlanks;
        const int plank = int(px);
        const float across = px - float(plank);
        const float gap = 1 - Step(0.015f, 0.045f, std::min(across, 1 - across));
        // Shifts the grain of each plank along v so that neighbours do not match. The noise wraps,
        // so the shifted grain still tiles.
        const float offset = Unit(Hash(uint32_t(plank), 0, 11));
        const float warp = n.Fbm(u, v + offset, 4, 4, 8);
        const float rings = 0.5f + 0.5f * std::sin((across * 3 + warp * 6) * 6.2832f * 2);
        const float tone = 0.75f + 0.2f * Unit(Hash(uint32_t(plank), 1, 12));
        const Vec3 wood = Vec3(tone) * (0.82f + 0.18f * rings);
        return {Mix(wood, Vec3(0.25f), gap), 0.55f + 0.1f * rings - 0.5f * gap, 0.7f};
    }
    case SurfaceKind::fabric: {
        constexpr float kThreads = 16;
        const float warpThread = 0.5f + 0.5f * std::sin(u * 6.2832f * kThreads);
        const float weftThread = 0.5f + 0.5f * std::sin(v * 6.2832f * kThreads);
        // Picks which thread lies on top in a checkerboard of 32 by 32 half-threads. The even
        // count keeps the pattern alternating across the map's edge.
        const bool over = (int(u * kThreads * 2) + int(v * kThreads * 2)) % 2 == 0;
        const float weave = over ? warpThread : weftThread;
        const float fade = n.Fbm(u, v, 4, 4);
        return {Vec3(0.75f + 0.15f * weave) * (0.9f + 0.1f * fade), 0.3f + 0.4f * weave, 0.95f};
    }
    case SurfaceKind::skin: {
        const float blotch = n.Fbm(u, v, 4, 4);
        const float pore = 1 - Step(0.02f, 0.08f, n.Worley(u, v, 48).first);
        const Vec3 tone = Mix(Vec3(0.95f, 0.9f, 0.88f), Vec3(0.98f, 0.82f, 0.8f), blotch);
        return {tone * (1 - 0.06f * pore), 0.5f - 0.15f * pore, 0.6f};
    }
    case SurfaceKind::soil: {
        const float clumps = n.Fbm(u, v, 4, 5);
        // The distance shapes the pebble; the id, constant around one point, gives the whole
        // pebble one brightness.
        const auto [d, id] = n.Worley(u, v, 16, 2);
        const float pebble = 1 - Step(0.18f, 0.3f, d);
        const float lit = 0.8f + 0.2f * Unit(id);
        const Vec3 earth = Mix(Vec3(0.65f, 0.55f, 0.45f), Vec3(0.85f, 0.75f, 0.62f), clumps);
        return {Mix(earth, Vec3(0.8f * lit), pebble * 0.7f), 0.3f * clumps + 0.5f * pebble, 0.95f};
    }
    case SurfaceKind::grass: {
        const float patches = n.Fbm(u, v, 4, 4);
        // The product is high only where both noises are, which leaves small separate bright
        // spots.
        const float blades = n.Value(u, v, 96, 5) * n.Value(u, v, 48, 6);
        const Vec3 green = Mix(Vec3(0.6f, 0.85f, 0.45f), Vec3(0.95f, 0.92f, 0.55f), Step(0.55f, 0.8f, patches));
        return {green * (0.7f + 0.45f * blades), 0.3f + 0.6f * blades, 0.9f};
    }
    case SurfaceKind::asphalt: {
        const float grain = n.Value(u, v, 128, 3);
        const auto [d, id] = n.Worley(u, v, 48, 4);
        const float stone = (1 - Step(0.1f, 0.25f, d)) * Unit(id);
        const float wear = n.Fbm(u, v, 4, 4);
        return {Vec3(0.45f + 0.15f * grain + 0.3f * stone) * (0.85f + 0.2f * wear), 0.4f + 0.3f * stone + 0.2f * grain,
                0.85f - 0.15f * wear};
    }
    case SurfaceKind::none:
    case SurfaceKind::count: break;
    }
    return {Vec3(1), 0.5f, 0.5f};
}

}  // namespace

SurfaceMaps GenerateSurface(SurfaceKind kind, uint32_t seed, int size) {
    if (kind == SurfaceKind::none || kind == SurfaceKind::count || size <= 0) return {};
    // The kind is part of the seed, so kinds do not share noise. Without the multiplication, seed
    // 1 with kind 2 and seed 2 with kind 1 would both give 3.
    const TileNoise noise(seed * 2654435761u + uint32_t(kind));
    // All texels are kept until the second pass, because a normal needs the heights on every side
    // of it.
    std::vector<Texel> texels(size_t(size) * size_t(size));
    // Samples at texel centres: at size 128 the first u is 0.5 / 128.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texels[size_t(y) * size_t(size) + size_t(x)] =
                Sample(kind, noise, (float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
    auto albedo = std::make_shared<Texture>(size, size);
    auto normals = std::make_shared<Texture>(size, size);
    // Adding `size` before the remainder makes x = -1 read the last column, so the normals tile
    // too.
    auto height = [&](int x, int y) { return texels[size_t((y + size) % size) * size_t(size) + size_t((x + size) % size)].height; };
    // The relief is about a hundredth of the map's width deep.
    const float depth = 0.01f * float(size) * 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Texel& t = texels[size_t(y) * size_t(size) + size_t(x)];
            albedo->SetPixel(x, y, {t.colour.x, t.colour.y, t.colour.z, 1});
            // The normal leans away from rising ground. At size 128 `depth` is 5.12, so a height
            // difference of 0.1 along x gives dx = 0.512 and a normal of about (-0.46, 0, 0.89),
            // stored as (0.27, 0.5, 0.95).
            const float dx = (height(x + 1, y) - height(x - 1, y)) * depth;
            const float dy = (height(x, y + 1) - height(x, y - 1)) * depth;
            const Vec3 n = glm::normalize(Vec3(-dx, -dy, 1));
            normals->SetPixel(x, y, {n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, t.roughness});
        }
    return {albedo, normals};
}

namespace {

constexpr uint32_t kLibrarySeed = 0x5eedu;

// References into a std::map survive later insertions, and nothing here erases entries, so the
// maps handed out stay valid after the lock is released.
struct Library {
    std::mutex mutex;
    std::map<SurfaceKind, SurfaceMaps> made;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

}  // namespace

const SurfaceMaps& SurfaceLibrary(SurfaceKind kind) {
    Library& library = TheLibrary();
    // Held while the maps are generated, so a second caller waits for them instead of making them
    // again.
    std::lock_guard lock(library.mutex);
    auto it = library.made.find(kind);
    if (it == library.made.end()) it = library.made.emplace(kind, GenerateSurface(kind, kLibrarySeed)).first;
    return it->second;
}

std::vector<const SurfaceMaps*> AllSurfaceMaps() {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    // The workers run GenerateSurface, which never takes the library's mutex, so waiting for them
    // under the lock cannot deadlock. The size is spelled out because std::async cannot use
    // default arguments; it must match the default SurfaceLibrary relies on.
    std::vector<std::pair<SurfaceKind, std::future<SurfaceMaps>>> making;
    for (int k = 1; k < int(SurfaceKind::count); ++k)
        if (!library.made.count(SurfaceKind(k)))
            making.emplace_back(SurfaceKind(k), std::async(std::launch::async, GenerateSurface, SurfaceKind(k), kLibrarySeed, 128));
    for (auto& [kind, maps] : making) library.made.emplace(kind, maps.get());
    std::vector<const SurfaceMaps*> out;
    // A separate pass, so kinds cached earlier and kinds just made come out together in enum
    // order.
    for (int k = 1; k < int(SurfaceKind::count); ++k) out.push_back(&library.made.at(SurfaceKind(k)));
    return out;
}

}  // namespace hd
