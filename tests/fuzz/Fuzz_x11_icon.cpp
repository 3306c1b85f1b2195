// _NET_WM_ICON: any claimed sizes give an icon within the bounds, consistent with its pixels.
#include "FuzzInput.h"

using namespace nestora::x11;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto icon = decodeIcon(fuzz::property(data, size));
    if (icon) {
        fuzz::require(icon->width > 0 && icon->height > 0);
        fuzz::require(static_cast<std::uint32_t>(icon->width) <= maxIconSide);
        fuzz::require(static_cast<std::uint32_t>(icon->height) <= maxIconSide);
        fuzz::require(icon->argb.size() == static_cast<std::size_t>(icon->width) * icon->height);
        fuzz::require(icon->argb.size() <= maxIconPixels);
    }
    return 0;
}
