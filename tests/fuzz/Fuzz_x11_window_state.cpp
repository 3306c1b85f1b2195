// Window-state and other 32-bit lists (_NET_WM_STATE, allowed actions, client lists), frame
// extents, work areas and process ids: bounded, and each value within its range.
#include <cstring>

#include "FuzzInput.h"

using namespace nestora::x11;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PropertyBytes p = fuzz::property(data, size);
    auto list = decodeList32(p);
    fuzz::require(list.size() <= maxListItems && list.size() * 4 <= p.bytes.size());
    if (auto e = decodeFrameExtents(p)) {
        fuzz::require(e->left >= 0 && e->right >= 0 && e->top >= 0 && e->bottom >= 0);
        fuzz::require(e->left <= 4096 && e->right <= 4096 && e->top <= 4096 && e->bottom <= 4096);
    }
    if (auto pid = decodePid(p))
        fuzz::require(*pid > 0);
    std::uint32_t desktop = 0;
    if (size >= 4)
        std::memcpy(&desktop, data + size - 4, 4);
    if (auto r = decodeWorkArea(p, desktop))
        fuzz::require(r->width > 0 && r->height > 0);
    // The on-screen rule over rectangles made of the same words.
    if (list.size() >= 12) {
        auto rect = [&](std::size_t i) {
            return nestora::Rect{static_cast<double>(static_cast<std::int16_t>(list[i])),
                                 static_cast<double>(static_cast<std::int16_t>(list[i + 1])),
                                 static_cast<double>(list[i + 2] & 0x7FFF),
                                 static_cast<double>(list[i + 3] & 0x7FFF)};
        };
        nestora::Rect areas[] = {rect(8)};
        nestora::Rect out = keepOnScreen(rect(0), rect(4), areas, (list[0] & 1) != 0);
        fuzz::require(out.width == rect(4).width && out.height == rect(4).height);
    }
    return 0;
}
