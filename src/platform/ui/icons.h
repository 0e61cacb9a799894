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
    static constexpr int kSide = 1024;  ///< texture side: 256 icons

    explicit IconAtlas(std::filesystem::path pictureFolder = "content");

    /// Says how a sprite without a picture is drawn (call before its first use).
    void Describe(const std::string& sprite, Silhouette shape, Color tint);

    struct Uv {
        Vec2 min{0}, max{0};  ///< texture coordinates, top-left origin
    };
    /// The icon's place in the atlas, drawing it on first use. An empty key has no icon.
    Uv Find(const std::string& sprite);
    bool Has(const std::string& sprite) const { return placed_.count(sprite) != 0; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
    void DrawSilhouette(int cellX, int cellY, Silhouette shape, Color tint);
    bool CopyPicture(int cellX, int cellY, const std::filesystem::path& file);

    std::filesystem::path folder_;
    std::shared_ptr<Texture> texture_;
    std::unordered_map<std::string, std::pair<Silhouette, Color>> described_;
    std::unordered_map<std::string, Uv> placed_;
    int next_ = 0;
};

}  // namespace hd::ui
