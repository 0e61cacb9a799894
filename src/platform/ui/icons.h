#pragma once
// Item and button icons in one atlas texture, keyed by sprite name ("Icons/Apple"). A PNG
// under the icon folder (content/Icons/Apple.png for "Icons/Apple") wins; otherwise the icon
// is drawn at first use: a silhouette for its shape, tinted, the same on every run.
#include "platform/core/math.h"
#include "platform/render/texture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace hd::ui {

enum class Silhouette { Box, Blade, Gun, Bottle, Food, Cloth, Helmet, Disc, Cross, Gear, Ring, Bag, Arrow, Bars };

class IconAtlas {
public:
    static constexpr int kCell = 64;
    static constexpr int kSide = 1024;  ///< texture width and its largest height: 256 icons
    /// The texture starts this tall (64 icons) and doubles as rows of icons are needed, so a
    /// run that shows few icons keeps a small atlas on the CPU and the GPU.
    static constexpr int kFirstHeight = 256;

    explicit IconAtlas(std::filesystem::path pictureFolder = "content");

    /// Says how a sprite without a picture is drawn (call before its first use).
    void Describe(const std::string& sprite, Silhouette shape, Color tint);

    struct Uv {
        Vec2 min{0}, max{0};  ///< texture coordinates, top-left origin
    };
    /// The icon's place in the atlas, drawing it on first use. An empty key has no icon.
    /// The place is given for the texture's current height: ask again after other icons are drawn.
    Uv Find(const std::string& sprite);
    bool Has(const std::string& sprite) const { return placed_.count(sprite) != 0; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
    Uv CellUv(int cell) const;
    /// The texture row (bottom first) of row `y` of a cell, counted from the cell's top.
    static int TextureRow(int cellY, int y) { return (cellY + 1) * kCell - 1 - y; }
    void DrawSilhouette(int cellX, int cellY, Silhouette shape, Color tint);
    bool CopyPicture(int cellX, int cellY, const std::filesystem::path& file);

    std::filesystem::path folder_;
    std::shared_ptr<Texture> texture_;
    std::unordered_map<std::string, std::pair<Silhouette, Color>> described_;
    std::unordered_map<std::string, int> placed_;  // sprite → cell, row by row from the texture's bottom
    int next_ = 0;
};

}  // namespace hd::ui
