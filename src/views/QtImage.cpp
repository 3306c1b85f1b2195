// Image holds premultiplied 0xAARRGGBB words, which is Qt's ARGB32_Premultiplied layout.
#include "views/QtImage.h"

#include <cstdint>
#include <cstring>

namespace nestora {

// The pixel count is computed in 64 bits, so a large width times height cannot overflow int before
// it is compared with the buffer's length.
QImage toQImage(const Image& image) {
    if (image.isNull())
        return {};
    const auto pixels =
        static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height);
    if (image.argb.size() < pixels)
        return {};
    QImage out(image.width, image.height, QImage::Format_ARGB32_Premultiplied);
    // A QImage whose pixel memory could not be allocated is null; that case also returns an empty
    // image.
    if (out.isNull())
        return {};
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * sizeof(std::uint32_t);
    // Each row is copied through scanLine, so the copy follows the QImage's own row addresses and
    // does not assume its rows are contiguous.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(
            out.scanLine(y),
            image.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
            rowBytes);
    return out;
}

}  // namespace nestora
