#pragma once
// Pictures the renderer samples: loaded from PNG resources or written pixel by pixel
// (maps, minimaps, fog of war). Pixel (0, 0) is the bottom-left corner.
#include "platform/core/math.h"
#include "platform/core/result.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace hd {

class Texture {
public:
    enum class Filter { Point, Bilinear };

    Texture(int width, int height, Color fill = {1, 1, 1, 1});

    int width() const { return width_; }
    int height() const { return height_; }
    Filter filter = Filter::Bilinear;
    bool repeat = true;  ///< wrap UVs outside 0..1 (else clamp to the edge)

    /// Pixels outside the texture are ignored on write and read as transparent black.
    void SetPixel(int x, int y, Color color);
    Color GetPixel(int x, int y) const;
    /// Fills the whole texture with one colour.
    void Fill(Color color);
    /// Makes the texture `height` rows tall (never fewer than it has), keeping its rows where
    /// they are and filling the new ones at the top with `fill`; the whole picture is sent again.
    void AddRowsUpTo(int height, Color fill);
    /// A rectangle of pixels: `x`, `y` its bottom-left corner.
    struct Region {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Region&) const = default;
    };
    /// Marks the pixels changed: the GPU copy is refreshed before the next frame draws.
    void Apply();
    /// Marks only `changed` (clipped to the texture): a GPU copy that saw the earlier versions
    /// refreshes just the changed rectangles.
    void Apply(Region changed);
    uint64_t version() const { return version_; }
    /// The rectangles changed after version `since`, oldest first; none when the whole picture
    /// has to be sent (a full Apply since, or changes older than the ones kept).
    std::optional<std::vector<Region>> ChangesSince(uint64_t since) const;

    /// RGBA bytes, rows bottom to top.
    std::span<const uint8_t> rgba() const { return pixels_; }

    /// Decodes a PNG (or any picture stb_image reads); `source` names it in errors.
    static Result<std::shared_ptr<Texture>> Decode(std::span<const uint8_t> bytes, std::string_view source);
    /// Writes a PNG of `width` x `height` RGBA bytes given bottom row first. Writes a temp file
    /// and renames it, so a failed write never leaves half a picture under `file`.
    static Result<void> WritePng(const std::filesystem::path& file, int width, int height, std::span<const uint8_t> rgba);

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    /// Copies older than this version need the whole picture.
    uint64_t wholeSince_ = 1;
    struct Change {
        uint64_t version;
        Region region;
    };
    std::deque<Change> changes_;  // the latest partial changes, at most kKeptChanges
    static constexpr size_t kKeptChanges = 16;
};

}  // namespace hd
