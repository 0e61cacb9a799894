/*
 * Holds a picture as RGBA bytes, bottom row first, and records which parts changed. Writing pixels
 * does not change the version; a call to Apply does, and ChangesSince then tells the holder of an
 * older copy which rectangles to refresh. Decode and WritePng turn the rows over, since picture
 * files start at the top.
 */
#include "platform/render/texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

// Rounds to the nearest step, so 0.5 becomes 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Sizes below 1 become 1, so there is always at least one pixel.
Texture::Texture(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(size_t(width_) * size_t(height_) * 4) {
    Fill(fill);
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void Texture::Apply() {
    // The version goes up first, so every earlier copy falls below wholeSince_ and the listed
    // partial changes are no longer needed.
    ++version_;
    wholeSince_ = version_;
    changes_.clear();
}

void Texture::Apply(Region r) {
    // The far edge is taken from the unclipped corner: x = -2 with width 5 covers columns 0 to 2,
    // not 0 to 4. Its lower limit x0 keeps the width from going negative.
    const int x0 = std::clamp(r.x, 0, width_), y0 = std::clamp(r.y, 0, height_);
    const int x1 = std::clamp(r.x + std::max(r.width, 0), x0, width_);
    const int y1 = std::clamp(r.y + std::max(r.height, 0), y0, height_);
    ++version_;
    changes_.push_back({version_, {x0, y0, x1 - x0, y1 - y0}});
    // With changes 2 to 18 listed, 2 is dropped and wholeSince_ becomes 2: a copy at version 2 can
    // still catch up, one at version 1 cannot.
    if (changes_.size() > kKeptChanges) {
        // A copy from before the forgotten change cannot be brought up to date piece by piece.
        wholeSince_ = changes_.front().version;
        changes_.pop_front();
    }
}

std::optional<std::vector<Texture::Region>> Texture::ChangesSince(uint64_t since) const {
    // No value means "send everything"; an empty list means there is nothing to send.
    if (since < wholeSince_) return std::nullopt;
    std::vector<Region> regions;
    for (const Change& c : changes_)
        if (c.version > since && c.region.width > 0 && c.region.height > 0) regions.push_back(c.region);
    return regions;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color{0, 0, 0, 0};
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::Fill(Color c) {
    const uint8_t bytes[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(bytes, bytes + 4, &pixels_[i]);
}

void Texture::AddRowsUpTo(int height, Color fill) {
    if (height <= height_) return;
    const uint8_t bytes[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    const size_t kept = pixels_.size();
    // Rows run bottom to top and the width stays the same, so growing the buffer adds rows at the
    // top without moving existing pixels.
    pixels_.resize(size_t(width_) * size_t(height) * 4);
    for (size_t i = kept; i < pixels_.size(); i += 4) std::copy(bytes, bytes + 4, &pixels_[i]);
    height_ = height;
    Apply();
}

Result<std::shared_ptr<Texture>> Texture::Decode(std::span<const uint8_t> bytes, std::string_view source) {
    int w = 0, h = 0, channels = 0;
    // The flag belongs to the calling thread, so it is set on every call.
    stbi_set_flip_vertically_on_load_thread(1);  // pictures are stored top row first
    // The final 4 asks for RGBA whatever the file holds, which the copy below counts on.
    uint8_t* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!data) return Error{fmt::format("{}: not a readable picture ({})", source, stbi_failure_reason())};
    auto texture = std::make_shared<Texture>(w, h);
    std::copy(data, data + size_t(w) * size_t(h) * 4, texture->pixels_.begin());
    stbi_image_free(data);
    return texture;
}

Result<void> Texture::WritePng(const std::filesystem::path& file, int width, int height, std::span<const uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
        return Error{fmt::format("{}: no picture to write", file.string())};
    // Next to the target, so the rename stays within one directory.
    const std::filesystem::path temp = file.string() + ".tmp";
    // Bottom row first in memory; PNG wants the top row first.
    const int stride = width * 4;
    // Starting at the last row with a negative stride walks upwards: 2 x 3 pixels are read at byte
    // offsets 16, 8 and 0.
    const uint8_t* lastRow = rgba.data() + size_t(height - 1) * size_t(stride);
    if (!stbi_write_png(temp.c_str(), width, height, 4, lastRow, -stride))
        return Error{fmt::format("cannot write picture {}", file.string())};
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return Error{fmt::format("cannot write picture {}: {}", file.string(), ec.message())};
    }
    return Ok();
}

}  // namespace hd
