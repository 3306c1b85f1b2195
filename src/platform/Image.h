// A plain 32-bit ARGB (premultiplied) image: application icons and window captures.
#pragma once

#include <cstdint>
#include <vector>

namespace nestora {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // row-major, width * height entries
    bool isNull() const { return width <= 0 || height <= 0; }
};

}  // namespace nestora
