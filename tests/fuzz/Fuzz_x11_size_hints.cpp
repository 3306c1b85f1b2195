// WM_NORMAL_HINTS and the size the window manager derives from them: always within the
// protocol's range, never zero, never an overflow.
#include <cstring>

#include "FuzzInput.h"

using namespace nestora::x11;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SizeHints h = decodeSizeHints(fuzz::property(data, size));
    auto inRange = [](std::optional<std::int32_t> v) {
        return !v || (*v >= 0 && *v <= maxWindowSide);
    };
    fuzz::require(inRange(h.minWidth) && inRange(h.minHeight) && inRange(h.maxWidth) &&
                  inRange(h.maxHeight) && inRange(h.baseWidth) && inRange(h.baseHeight));
    fuzz::require(h.widthInc >= 1 && h.heightInc >= 1);
    // The asked size comes from the tail of the input, so every hint meets every request.
    std::int32_t w = 0, hgt = 0;
    if (size >= 8) {
        std::memcpy(&w, data + size - 8, 4);
        std::memcpy(&hgt, data + size - 4, 4);
    }
    nestora::Size s = constrainClientSize(h, w, hgt);
    fuzz::require(s.width >= 1 && s.width <= maxWindowSide);
    fuzz::require(s.height >= 1 && s.height <= maxWindowSide);
    return 0;
}
