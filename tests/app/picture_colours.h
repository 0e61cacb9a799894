#pragma once
// How many distinct colours make up a picture: a blank or single-colour screenshot has one or
// two, a drawn scene many. Colours are bucketed to 4 bits per channel.
#include <map>

namespace hd::test {

/// Colour buckets that each cover more than 1/500 of the `width` × `height` RGB pixels.
inline int CommonColours(const unsigned char* rgb, int width, int height) {
    std::map<int, int> colours;
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = rgb + 3 * i;
        ++colours[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
    }
    int common = 0;
    for (const auto& [colour, count] : colours)
        if (count > width * height / 500) ++common;
    return common;
}

}  // namespace hd::test
