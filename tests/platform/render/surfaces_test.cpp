/*
 * Checks the maps that GenerateSurface makes for a SurfaceKind, the lookup between kinds and
 * names, and the way a part's "surface" field reaches its material. The two map tests loop over
 * AllKinds and run the same checks on every kind. The last test follows the whole path: JSON is
 * read into a Template, the template is instantiated in an Engine, and the first material of the
 * resulting MeshRenderer is inspected.
 */
#include "platform/render/surfaces.h"

#include "platform/render/mesh.h"
#include "platform/render/primitive_part.h"
#include "platform/template/template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace hd {
namespace {

// Counting starts at 1 so that none, which yields no maps, stays out. This relies on the kinds
// being numbered without gaps up to count, and a kind added before count is then tested with no
// edit here.
std::vector<SurfaceKind> AllKinds() {
    std::vector<SurfaceKind> kinds;
    for (int k = 1; k < int(SurfaceKind::count); ++k) kinds.push_back(SurfaceKind(k));
    return kinds;
}

TEST(Surfaces, TheSameSeedGivesTheSameMapsAndAnotherSeedOthers) {
    for (SurfaceKind kind : AllKinds()) {
        SCOPED_TRACE(std::string(SurfaceKindName(kind)));
        // Only the seed differs between a and c, so any difference between them comes from the
        // seed and not from kind or size.
        const SurfaceMaps a = GenerateSurface(kind, 4, 32), b = GenerateSurface(kind, 4, 32), c = GenerateSurface(kind, 5, 32);
        ASSERT_TRUE(a.albedo && a.normalRoughness);
        EXPECT_TRUE(std::ranges::equal(a.albedo->rgba(), b.albedo->rgba()));
        EXPECT_TRUE(std::ranges::equal(a.normalRoughness->rgba(), b.normalRoughness->rgba()));
        // The && sits inside the negation, so one differing map is enough: a kind may keep its
        // colours across seeds as long as its normals or roughness change.
        EXPECT_FALSE(std::ranges::equal(a.albedo->rgba(), c.albedo->rgba()) &&
                     std::ranges::equal(a.normalRoughness->rgba(), c.normalRoughness->rgba()));
    }
}

TEST(Surfaces, EveryKindHasDetailReliefAndRepeatsWithoutASeam) {
    constexpr int kSize = 64;
    for (SurfaceKind kind : AllKinds()) {
        SCOPED_TRACE(std::string(SurfaceKindName(kind)));
        const SurfaceMaps maps = GenerateSurface(kind, 1, kSize);
        ASSERT_EQ(maps.albedo->width(), kSize);
        std::set<int> shades;
        float tilt = 0, seam = 0, inside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Color c = maps.albedo->GetPixel(x, y);
                // Packs the three channels into one integer so that a set can count distinct
                // colours. A mid grey of 0.5 truncates to 127 per channel and becomes 127 * 65793
                // = 8355711.
                shades.insert(int(c.r * 255) * 65536 + int(c.g * 255) * 256 + int(c.b * 255));
                const Color n = maps.normalRoughness->GetPixel(x, y);
                EXPECT_GT(n.b, 0.5f) << "a normal faces out of the surface";
                // Red and green hold the sideways parts of the normal centred on 0.5, so a
                // perfectly flat pixel adds nothing. Over 64 * 64 pixels the sum has to pass 20.48
                // to meet the 0.005 average below.
                tilt += std::fabs(n.r - 0.5f) + std::fabs(n.g - 0.5f);
                EXPECT_GE(n.a, 0.f);
            }
        // Neighbours across the wrap differ no more than neighbours inside the map.
        for (int y = 0; y < kSize; ++y) {
            auto diff = [&](int x0, int x1) {
                const Color a = maps.albedo->GetPixel(x0, y), b = maps.albedo->GetPixel(x1, y);
                return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
            };
            // Columns 63 and 0 touch when the map is tiled, while columns 31 and 32 touch inside
            // it. Both sums run over the same 64 rows and can be compared directly.
            seam += diff(kSize - 1, 0);
            inside += diff(kSize / 2 - 1, kSize / 2);
        }
        EXPECT_GT(shades.size(), 20u) << "not a flat colour";
        EXPECT_GT(tilt / (kSize * kSize), 0.005f) << "no relief in the normal map";
        // The bound is relative, since busy kinds differ more between any two columns: an inside
        // sum of 2 allows a seam below 6.5. The constant keeps a kind whose middle columns happen
        // to match from failing on tiny differences.
        EXPECT_LT(seam, 3 * inside + 0.5f) << "a seam where the map repeats";
    }
}

TEST(Surfaces, NamesReadBackAndUnknownNamesAreNone) {
    for (SurfaceKind kind : AllKinds()) EXPECT_EQ(SurfaceKindFromName(SurfaceKindName(kind)), kind);
    // "none" is a known name, so the result holds a value here, unlike the empty results for the
    // names in the next line.
    EXPECT_EQ(SurfaceKindFromName("none"), SurfaceKind::none);
    // Matching is exact in case, and the enumerator that ends the range is not a name either.
    for (const char* bad : {"", "Concrete", "marble", "count"}) EXPECT_FALSE(SurfaceKindFromName(bad)) << bad;
    EXPECT_FALSE(GenerateSurface(SurfaceKind::none, 1).albedo);
    // Equal addresses show that the second call returns the stored maps instead of generating them
    // again.
    EXPECT_EQ(&SurfaceLibrary(SurfaceKind::wood), &SurfaceLibrary(SurfaceKind::wood)) << "made once";
}

// Content parts name their surface kind by name; parts of one colour on different kinds
// (or none) keep materials of their own.
TEST(Surfaces, PartsNameTheirSurfaceAndAnUnknownNameIsAnError) {
    Registry registry;
    RegisterRenderTypes(registry);
    // `extra` is spliced in before the closing brace, so it must be empty or begin with a comma to
    // keep the JSON valid.
    auto part = [](const std::string& extra) {
        return nlohmann::ordered_json::parse(R"({"type": "PrimitivePart", "color": [0.4, 0.4, 0.4])" + extra + "}");
    };
    nlohmann::ordered_json floor = {{"name", "Floor"}, {"components", {part(R"(, "surface": "concrete", "triplanar": true)")}}};
    floor["children"] = {{{"name", "Plank"}, {"components", {part(R"(, "surface": "wood")")}}},
                         {{"name", "Plain"}, {"components", {part("")}}}};
    auto made = Template::FromJson(floor, "floor", registry);
    ASSERT_TRUE(made) << made.error();
    Engine engine;
    auto copy = (*made)->Instantiate(engine);
    ASSERT_TRUE(copy) << copy.error();
    auto material = [](const GameObject& o) { return o.GetComponent<MeshRenderer>()->materials.at(0); };
    const auto concrete = material(**copy);
    const auto wood = material((*copy)->transform().Find("Plank")->gameObject());
    const auto plain = material((*copy)->transform().Find("Plain")->gameObject());
    EXPECT_EQ(concrete->surface, SurfaceKind::concrete);
    EXPECT_TRUE(concrete->triplanar);
    EXPECT_EQ(wood->surface, SurfaceKind::wood);
    EXPECT_FALSE(wood->triplanar);
    EXPECT_EQ(plain->surface, SurfaceKind::none);
    // The colours match while the surfaces differ, which proves that materials are not merged on
    // colour alone.
    EXPECT_EQ(plain->color, concrete->color);

    // The name is refused when the template is read or, at the latest, when it is built.
    auto odd = Template::FromJson({{"name", "Odd"}, {"components", {part(R"(, "surface": "marble")")}}}, "odd", registry);
    // Stays empty when reading succeeded; the message then comes from the failed build below, so
    // one check covers both moments of refusal.
    std::string error = odd ? "" : odd.error();
    if (odd) {
        auto built = (*odd)->Instantiate(engine);
        ASSERT_FALSE(built);
        error = built.error();
    }
    EXPECT_NE(error.find("surface"), std::string::npos) << error;
}

}  // namespace
}  // namespace hd
