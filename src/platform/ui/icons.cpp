/*
 * Builds icons on demand inside one shared texture. Find gives a new sprite name the next free
 * cell, grows the texture if that cell lies above its current height, then fills the cell from a
 * picture file or, failing that, from a silhouette computed per pixel. Shapes are signed distance
 * functions joined by Union and Cut, which DrawSilhouette turns into coverage and shading. Cells
 * are numbered from the texture's bottom row upward and keep their number, while their coordinates
 * depend on the height, so CellUv works them out afresh on each request.
 */
#include "platform/ui/icons.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace hd::ui {
namespace {

// The first term is the distance outside the box and the second the negative depth inside; one of
// them is always zero. At the centre of a box with half size (0.7, 0.55), d is (-0.7, -0.55) and
// the result is -0.55.
float Box(Vec2 p, Vec2 c, Vec2 half) {
    const Vec2 d = glm::abs(p - c) - half;
    return glm::length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f);
}
float Disc(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
float Union(float a, float b) { return std::min(a, b); }
// Keeps the part of `a` outside `b`: negating `b` swaps its inside and outside.
float Cut(float a, float b) { return std::max(a, -b); }

/// Signed distance of the shape at `p` (cell coordinates -1..1, y down); inside is negative.
float Shape(Silhouette s, Vec2 p) {
    switch (s) {
        case Silhouette::Box: return Box(p, Vec2(0), Vec2(0.7f, 0.55f));
        case Silhouette::Blade: {
            // Turns the point by 45 degrees so the blade can be two axis-aligned boxes along q.x,
            // running from upper left to lower right. The thick box covers -0.85 to 0.35 and the
            // thin one 0.25 to 0.85; they overlap, so no gap shows.
            const Vec2 q(p.x * 0.707f + p.y * 0.707f, -p.x * 0.707f + p.y * 0.707f);
            return Union(Box(q, Vec2(-0.25f, 0), Vec2(0.6f, 0.12f)), Box(q, Vec2(0.55f, 0), Vec2(0.3f, 0.07f)));
        }
        case Silhouette::Gun:
            return Union(Box(p, Vec2(0, -0.2f), Vec2(0.8f, 0.15f)), Box(p, Vec2(-0.45f, 0.2f), Vec2(0.15f, 0.35f)));
        case Silhouette::Bottle:
            return Union(Box(p, Vec2(0, 0.2f), Vec2(0.32f, 0.6f)), Box(p, Vec2(0, -0.6f), Vec2(0.13f, 0.25f)));
        case Silhouette::Food: return Union(Disc(p, Vec2(0, 0.1f), 0.62f), Box(p, Vec2(0.05f, -0.65f), Vec2(0.05f, 0.2f)));
        case Silhouette::Cloth:
            return Union(Box(p, Vec2(0, 0.1f), Vec2(0.45f, 0.65f)), Box(p, Vec2(0, -0.35f), Vec2(0.8f, 0.2f)));
        // The cut box starts at y = 0.35, which gives the disc a flat lower edge.
        case Silhouette::Helmet: return Cut(Disc(p, Vec2(0, 0.25f), 0.7f), Box(p, Vec2(0, 0.8f), Vec2(1, 0.45f)));
        case Silhouette::Disc: return Disc(p, Vec2(0), 0.7f);
        case Silhouette::Cross: return Union(Box(p, Vec2(0), Vec2(0.22f, 0.7f)), Box(p, Vec2(0), Vec2(0.7f, 0.22f)));
        case Silhouette::Gear: {
            const float a = std::atan2(p.y, p.x);
            // The cosine is positive in eight sectors of the circle, where the radius is 0.72
            // instead of 0.6; these are the teeth.
            return Cut(Disc(p, Vec2(0), 0.6f + 0.12f * (std::cos(a * 8) > 0 ? 1.0f : 0.0f)), Disc(p, Vec2(0), 0.22f));
        }
        case Silhouette::Ring: return Cut(Disc(p, Vec2(0), 0.75f), Disc(p, Vec2(0), 0.5f));
        case Silhouette::Bag:
            return Union(Box(p, Vec2(0, 0.2f), Vec2(0.6f, 0.5f)), Cut(Disc(p, Vec2(0, -0.3f), 0.35f), Disc(p, Vec2(0, -0.3f), 0.2f)));
        case Silhouette::Arrow:
            return Union(Box(p, Vec2(-0.2f, 0), Vec2(0.5f, 0.15f)),
                         std::max(std::abs(p.y) - (0.75f - p.x) * 0.9f, std::max(0.3f - p.x, p.x - 0.75f)));
        case Silhouette::Bars:
            return Union(Box(p, Vec2(0, -0.45f), Vec2(0.7f, 0.1f)),
                         Union(Box(p, Vec2(0, 0), Vec2(0.7f, 0.1f)), Box(p, Vec2(0, 0.45f), Vec2(0.7f, 0.1f))));
    }
    // A value outside the enum counts as outside everywhere, so nothing is drawn for it.
    return 1;
}

}  // namespace

IconAtlas::IconAtlas(std::filesystem::path pictureFolder)
    : folder_(std::move(pictureFolder)), texture_(std::make_shared<Texture>(kSide, kFirstHeight, Color{0, 0, 0, 0})) {
    texture_->repeat = false;
}

void IconAtlas::Describe(const std::string& sprite, Silhouette shape, Color tint) { described_[sprite] = {shape, tint}; }

IconAtlas::Uv IconAtlas::Find(const std::string& sprite) {
    if (sprite.empty()) return {};
    if (auto it = placed_.find(sprite); it != placed_.end()) return CellUv(it->second);
    constexpr int perRow = kSide / kCell;
    // At 16 cells a row and 16 rows, 256 sprites fit. Names already placed were answered above and
    // keep working when the atlas is full.
    if (next_ >= perRow * perRow) return {};  // full: no icon rather than a wrong one
    const int cell = next_++;
    const int cx = cell % perRow, cy = cell / perRow;
    // Rows are added at the top, so the icons already drawn keep their pixels.
    int height = texture_->height();
    while (height < (cy + 1) * kCell) height *= 2;
    // Cell 64 is the first in row 4 and needs 320 rows, so a height of 256 doubles to 512 before
    // its pixels are written.
    texture_->AddRowsUpTo(std::min(height, kSide), Color{0, 0, 0, 0});
    const std::filesystem::path picture = folder_ / (sprite + ".png");
    if (!CopyPicture(cx, cy, picture)) {
        auto described = described_.find(sprite);
        if (described != described_.end()) {
            DrawSilhouette(cx, cy, described->second.first, described->second.second);
        } else {
            // An undescribed sprite still gets a stable picture of its own.
            const size_t h = std::hash<std::string>{}(sprite);
            // Each channel takes one of seven steps from 0.45 to about 0.88, so the tint is
            // neither very dark nor full white.
            const Color tint{0.45f + float(h % 7) / 14, 0.45f + float((h / 7) % 7) / 14, 0.45f + float((h / 49) % 7) / 14, 1};
            // 14 is the number of Silhouette values; change it together with the enum.
            DrawSilhouette(cx, cy, Silhouette(h % 14), tint);
        }
    }
    texture_->Apply();
    placed_[sprite] = cell;
    return CellUv(cell);
}

IconAtlas::Uv IconAtlas::CellUv(int cell) const {
    constexpr int perRow = kSide / kCell;
    const int cx = cell % perRow, cy = cell / perRow;
    // Texture coordinates from the top: the cell's top edge is its highest texture row.
    const float height = float(texture_->height());
    // Cell 0 has min.y 0.75 at height 256 but 0.875 at height 512, which is why a result must not
    // be kept across growth.
    return {Vec2(float(cx * kCell) / float(kSide), 1 - float((cy + 1) * kCell) / height),
            Vec2(float((cx + 1) * kCell) / float(kSide), 1 - float(cy * kCell) / height)};
}

void IconAtlas::DrawSilhouette(int cellX, int cellY, Silhouette shape, Color tint) {
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // Samples at pixel centres: pixel 0 maps to -0.984 and pixel 63 to 0.984.
            const Vec2 p = (Vec2(float(x), float(y)) + 0.5f) / float(kCell) * 2.0f - 1.0f;
            const float d = Shape(shape, p);
            const float edge = 1.5f / kCell;
            // Coverage falls from 1 to 0 over a band `edge` wide centred on the outline, which
            // smooths it. Pixels with no coverage are skipped and stay transparent, as the texture
            // was filled.
            const float cover = std::clamp(0.5f - d / edge, 0.0f, 1.0f);
            if (cover <= 0) continue;
            // A darker rim and a light top give the flat shape some body.
            const float rim = d > -0.08f ? 0.7f : 1.0f;
            const float light = 1.0f + 0.25f * (-p.y);
            const Color c{std::min(tint.r * rim * light, 1.0f), std::min(tint.g * rim * light, 1.0f),
                          std::min(tint.b * rim * light, 1.0f), tint.a * cover};
            // Texture rows run bottom to top; a cell's rows top to bottom.
            texture_->SetPixel(cellX * kCell + x, TextureRow(cellY, y), c);
        }
}

bool IconAtlas::CopyPicture(int cellX, int cellY, const std::filesystem::path& file) {
    std::error_code ec;
    // The error code overload reports a missing file or failed lookup as false instead of
    // throwing, and Find then draws a silhouette.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto picture = Texture::Decode(bytes, file.string());
    if (!picture) {
        log::Error("icon {}: {}", file.string(), picture.error());
        return false;
    }
    const Texture& src = **picture;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // Nearest texel, rows of both bottom to top.
            const int sx = x * src.width() / kCell, sy = y * src.height() / kCell;
            // TextureRow flips the row and `kCell - 1 - y` flips it back, so y = 0 lands on the
            // cell's bottom row, matching the source's bottom row. The whole picture is stretched
            // to the square cell whatever its proportions.
            texture_->SetPixel(cellX * kCell + x, TextureRow(cellY, kCell - 1 - y), src.GetPixel(sx, sy));
        }
    return true;
}

}  // namespace hd::ui
