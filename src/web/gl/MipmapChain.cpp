/*
 * Builds a mipmap chain by copying level 0 and then halving the last level until both sides are
 * one texel long. Each texel component of a new level is the average of a 2 x 2 block in the level
 * above, or of a pair of texels once one side is a single texel.
 */
#include "web/gl/MipmapChain.h"

#include <algorithm>
#include <cstddef>

MipmapChain::MipmapChain(int width, int height, int components, const std::uint8_t* texels) {
    const std::size_t bytes = static_cast<std::size_t>(width) * height * components;
    levels_.push_back({width, height, std::vector<std::uint8_t>(texels, texels + bytes)});
    // For example, 4 x 1 gives levels 4 x 1, 2 x 1 and 1 x 1.
    while (levels_.back().width > 1 || levels_.back().height > 1) {
        levels_.push_back(halve(levels_.back(), components));
    }
}

MipmapChain::Level MipmapChain::halve(const Level& level, int components) {
    Level smaller;
    smaller.width = std::max(level.width / 2, 1);
    smaller.height = std::max(level.height / 2, 1);
    smaller.texels.resize(static_cast<std::size_t>(smaller.width) * smaller.height * components);
    // A side already one texel long is not halved: the filter then averages two texels, not four.
    const int stepX = level.width > 1 ? 1 : 0;
    const int stepY = level.height > 1 ? 1 : 0;
    const auto at = [&](int x, int y, int c) -> unsigned {
        return level.texels[(static_cast<std::size_t>(y) * level.width + x) * components + c];
    };
    for (int y = 0; y < smaller.height; ++y) {
        for (int x = 0; x < smaller.width; ++x) {
            for (int c = 0; c < components; ++c) {
                // The block's corner in the larger level is twice x or y along a side being
                // halved, and the same coordinate along a side of one texel.
                const int x0 = x * (stepX + 1);
                const int y0 = y * (stepY + 1);
                unsigned value = 0;
                if (stepX == 1 && stepY == 1) {
                    // Adding 2 before dividing by 4 rounds to nearest: 1, 2, 2, 2 sum to 7, and (7
                    // + 2) / 4 gives 2.
                    value = (at(x0, y0, c) + at(x0 + 1, y0, c) + at(x0, y0 + 1, c) +
                             at(x0 + 1, y0 + 1, c) + 2) /
                            4;
                } else {
                    value = (at(x0, y0, c) + at(x0 + stepX, y0 + stepY, c)) / 2;
                }
                smaller.texels[(static_cast<std::size_t>(y) * smaller.width + x) * components + c] =
                    static_cast<std::uint8_t>(value);
            }
        }
    }
    return smaller;
}
