// Decoders for what other X clients put in their window properties, and the window manager's
// geometry rules used to predict where a request lands. Pure functions over plain bytes: no xcb,
// no connection, so the fuzzers and the decoder tests link them alone. Every input is untrusted:
// formats, lengths and products are checked, text is repaired into valid UTF-8, and nothing
// allocates more than a fixed bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace nestora::x11 {

// Bounds on what one property may make us hold.
inline constexpr std::size_t maxTextBytes = 4096;          // a decoded title, in UTF-8 bytes
inline constexpr std::size_t maxListItems = 1024;          // atoms, cardinals, window ids
inline constexpr std::uint32_t maxIconSide = 1024;         // pixels, each side
inline constexpr std::uint64_t maxIconPixels = 512 * 512;  // of the icon we keep
inline constexpr std::int32_t maxWindowSide = 32767;       // the protocol's own limit

// The raw bytes of one property reply.
struct PropertyBytes {
    std::uint32_t type = 0;   // atom
    std::uint8_t format = 0;  // 8, 16 or 32 as the sender claimed
    std::span<const std::uint8_t> bytes;
};

// Text.
std::string repairUtf8(std::string_view bytes, std::size_t maxBytes = maxTextBytes);
std::string latin1ToUtf8(std::string_view bytes, std::size_t maxBytes = maxTextBytes);
bool isValidUtf8(std::string_view bytes);

struct TextAtoms {
    std::uint32_t utf8String = 0;
    std::uint32_t string = 0;
    std::uint32_t compoundText = 0;
};
// A text property (_NET_WM_NAME, WM_NAME): the first string of the value; absent when the format
// or type is not text.
std::optional<std::string> decodeText(const PropertyBytes& p, const TextAtoms& atoms);

// WM_CLASS: instance and class, each NUL-terminated.
struct WmClass {
    std::string instance;
    std::string className;
    friend bool operator==(const WmClass&, const WmClass&) = default;
};
std::optional<WmClass> decodeWmClass(const PropertyBytes& p);

// 32-bit lists (atoms, cardinals, window ids); empty for a wrong format. At most maxItems.
std::vector<std::uint32_t> decodeList32(const PropertyBytes& p,
                                        std::size_t maxItems = maxListItems);
std::optional<std::uint32_t> decodeCardinal(const PropertyBytes& p);

// A process id claimed by a window; absent for zero, negative or absurd values.
std::optional<std::int32_t> decodePid(const PropertyBytes& p);

// WM_NORMAL_HINTS after sanitising: negative and zero values that mean nothing are dropped.
struct SizeHints {
    std::optional<std::int32_t> minWidth, minHeight;
    std::optional<std::int32_t> maxWidth, maxHeight;
    std::optional<std::int32_t> baseWidth, baseHeight;
    std::int32_t widthInc = 1, heightInc = 1;
    friend bool operator==(const SizeHints&, const SizeHints&) = default;
};
SizeHints decodeSizeHints(const PropertyBytes& p);

// _NET_FRAME_EXTENTS, each side clamped to a sane range.
struct FrameExtents {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};
std::optional<FrameExtents> decodeFrameExtents(const PropertyBytes& p);

// _NET_WM_ICON: the largest well-formed icon no bigger than the bounds, premultiplied ARGB.
// Parsing stops at the first entry whose claimed size does not fit the data.
std::optional<Image> decodeIcon(const PropertyBytes& p);

// _NET_WORKAREA: the rectangle of one desktop (x, y, width, height); absent when missing.
std::optional<Rect> decodeWorkArea(const PropertyBytes& p, std::uint32_t desktop);

// A desktop entry file's fields that name an application.
struct DesktopEntry {
    std::string name;
    std::string startupWmClass;
    bool hidden = false;  // NoDisplay or Hidden
    bool isApplication = false;
};
DesktopEntry parseDesktopEntry(std::string_view text);

// The client size the window manager gives a request (minimum, maximum, base and increments, at
// least 1 pixel), following ICCCM as openbox applies it.
Size constrainClientSize(const SizeHints& hints, std::int32_t width, std::int32_t height);

// Whether a frame (whole pixels, at least 2 × 2) lies wholly inside the only work area, where
// keepOnScreen leaves it as it is. Inline: every write that follows the zezazizer asks.
inline bool insideOnlyWorkArea(const Rect& r, std::span<const Rect> monitorWorkAreas) {
    if (monitorWorkAreas.size() != 1 || !(r.width >= 2) || !(r.height >= 2))
        return false;
    const Rect& a = monitorWorkAreas[0];
    auto I = [](double v) { return static_cast<std::int64_t>(v); };
    return r.x >= I(a.x) && r.y >= I(a.y) && r.x + r.width <= I(a.x) + I(a.width) &&
           r.y + r.height <= I(a.y) + I(a.height);
}

// Where the window manager puts an outer frame that a client message asks for: it keeps part of
// a normal window on the work area of the monitors it touches and pushes an edge that only grows
// back inside. old and wanted are outer frames in root coordinates.
Rect keepOnScreen(const Rect& old, const Rect& wanted, std::span<const Rect> monitorWorkAreas,
                  bool normalWindow);

// A captured image in ZPixmap 32 bits per pixel (little-endian BGRX/BGRA), scaled by area
// averaging to the wanted size. Absent for inconsistent sizes.
std::optional<Image> scaleZPixmap(std::span<const std::uint8_t> data, int width, int height,
                                  int bytesPerLine, bool hasAlpha, int outWidth, int outHeight);

}  // namespace nestora::x11
