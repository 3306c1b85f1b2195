// Property decoders and the window manager's geometry rules. Everything here assumes hostile
// input: a length is trusted only after it has been checked against the bytes actually present.
#include "platform/x11/X11Decode.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace nestora::x11 {

namespace {

// U+FFFD, the Unicode replacement character, stands in for each invalid byte.
constexpr char32_t replacementChar = 0xFFFD;

// Standard UTF-8 encoding by range. Callers pass only code points decodeOne accepted, Latin-1
// bytes or the replacement character, so the four-byte branch never sees a value past U+10FFFF.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Must agree with appendUtf8's ranges, because repairUtf8 and latin1ToUtf8 check their byte limit
// with it before appending.
std::size_t utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Decodes one sequence at s[i]; returns the code point and advances i. An invalid sequence
// consumes one byte and yields nothing.
std::optional<char32_t> decodeOne(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // The lead byte fixes the length and the smallest code point that length may carry; 0xC3, for
    // example, gives length 2 with payload 0x03.
    std::size_t len = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, c = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, c = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, c = b0 & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return std::nullopt;
    }
    // A sequence cut off by the end of the input is invalid. The check runs before any
    // continuation byte is read, so s[i + k] stays in bounds.
    if (s.size() - i < len) {
        ++i;
        return std::nullopt;
    }
    for (std::size_t k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past U+10FFFF
    // and UTF-16 surrogates.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return std::nullopt;
    }
    i += len;
    return c;
}

// memcpy instead of a pointer cast avoids misaligned reads; callers keep index below count32, so
// all four bytes exist. The value is read in host byte order.
std::uint32_t item32(std::span<const std::uint8_t> bytes, std::size_t index) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + index * 4, 4);
    return v;
}

// Only format-32 data counts; any other format gives zero items, so every 32-bit decoder below
// refuses it. A trailing partial item is ignored.
std::size_t count32(const PropertyBytes& p) {
    return p.format == 32 ? p.bytes.size() / 4 : 0;
}

std::string_view asChars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Without a NUL the whole view is kept.
std::string_view untilNul(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

// Whatever the text encoding of a class name, the result is valid UTF-8.
std::string anyText(std::string_view s) {
    // Valid UTF-8 goes through repairUtf8, which also applies its default byte limit; anything
    // else is read as Latin-1, where every byte is a character.
    return isValidUtf8(s) ? repairUtf8(s) : latin1ToUtf8(s);
}

// Half-open test: rectangles that only share an edge do not intersect.
bool intersects(const Rect& a, const Rect& b) {
    return a.x < b.maxX() && b.x < a.maxX() && a.y < b.maxY() && b.y < a.maxY();
}

}  // namespace

// Empty input counts as valid.
bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (!decodeOne(bytes, i))
            return false;
    }
    return true;
}

// Stops before a character that would pass maxBytes, so the output never ends in a partial
// sequence.
std::string repairUtf8(std::string_view bytes, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(bytes.size(), maxBytes));
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t c = decodeOne(bytes, i).value_or(replacementChar);
        if (out.size() + utf8Length(c) > maxBytes)
            break;
        appendUtf8(out, c);
    }
    return out;
}

// Each byte is its own code point, so 0xE9 becomes C3 A9. Bytes from 0x80 up double in size, which
// is why the limit is checked per character.
std::string latin1ToUtf8(std::string_view bytes, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(bytes.size(), maxBytes));
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (out.size() + utf8Length(c) > maxBytes)
            break;
        appendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> decodeText(const PropertyBytes& p, const TextAtoms& atoms) {
    // Text properties must be 8-bit, and type 0 (None) means the property is absent.
    if (p.format != 8 || p.type == 0)
        return std::nullopt;
    std::string_view s = untilNul(asChars(p.bytes));
    if (p.type == atoms.utf8String)
        return repairUtf8(s);
    if (p.type == atoms.string)
        return latin1ToUtf8(s);
    if (p.type == atoms.compoundText) {
        // Only the Latin-1 parts are kept: escape sequences that switch character sets are
        // dropped, so an ASCII title (the usual case) reads back exactly.
        std::string plain;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '\x1b') {
                plain += s[i];
                continue;
            }
            // ESC, intermediate bytes 0x20-0x2F, one final byte 0x30-0x7E.
            ++i;
            // After the intermediate bytes, i sits on the final byte, which the loop's ++i then
            // steps over. An ESC at the very end simply ends the text.
            while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F)
                ++i;
        }
        return latin1ToUtf8(plain);
    }
    return std::nullopt;
}

std::optional<WmClass> decodeWmClass(const PropertyBytes& p) {
    // WM_CLASS holds the instance and then the class, each NUL-terminated; an empty property
    // yields neither.
    if (p.format != 8 || p.bytes.empty())
        return std::nullopt;
    std::string_view s = asChars(p.bytes);
    std::size_t nul = s.find('\0');
    WmClass out;
    // Without any NUL the whole property is the instance, and className keeps its default.
    out.instance = anyText(s.substr(0, std::min(nul, s.size())).substr(0, maxTextBytes));
    if (nul != std::string_view::npos) {
        std::string_view rest = untilNul(s.substr(nul + 1));
        out.className = anyText(rest.substr(0, maxTextBytes));
    }
    return out;
}

std::vector<std::uint32_t> decodeList32(const PropertyBytes& p, std::size_t maxItems) {
    // maxItems caps the allocation, however long the property is.
    std::size_t n = std::min(count32(p), maxItems);
    std::vector<std::uint32_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = item32(p.bytes, i);
    return out;
}

std::optional<std::uint32_t> decodeCardinal(const PropertyBytes& p) {
    if (count32(p) < 1)
        return std::nullopt;
    return item32(p.bytes, 0);
}

std::optional<std::int32_t> decodePid(const PropertyBytes& p) {
    auto v = decodeCardinal(p);
    // The kernel's own ceiling on pid numbers (PID_MAX_LIMIT).
    constexpr std::uint32_t pidMaxLimit = 4 * 1024 * 1024;
    // Zero is not a process id, and anything above the ceiling cannot be one.
    if (!v || *v == 0 || *v > pidMaxLimit)
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

SizeHints decodeSizeHints(const PropertyBytes& p) {
    SizeHints h;
    std::size_t n = count32(p);
    // Old clients write 15 items (no base size, no gravity); fewer is not a size hints value.
    if (n < 15)
        return h;
    // Items are signed 32-bit. Negative minimum or base sizes and non-positive maximum sizes or
    // increments are dropped as if their flag were clear. Layout: item 0 holds the flags, 5-6 the
    // minimum, 7-8 the maximum, 9-10 the increment and 15-16 the base size.
    auto at = [&](std::size_t i) { return static_cast<std::int32_t>(item32(p.bytes, i)); };
    auto clampSide = [](std::int32_t v) { return std::min(v, maxWindowSide); };
    std::uint32_t flags = item32(p.bytes, 0);
    constexpr std::uint32_t pMinSize = 16, pMaxSize = 32, pResizeInc = 64, pBaseSize = 256;
    if ((flags & pMinSize) && at(5) >= 0 && at(6) >= 0) {
        h.minWidth = clampSide(at(5));
        h.minHeight = clampSide(at(6));
    }
    if ((flags & pMaxSize) && at(7) > 0 && at(8) > 0) {
        h.maxWidth = clampSide(at(7));
        h.maxHeight = clampSide(at(8));
    }
    if ((flags & pResizeInc) && at(9) > 0 && at(10) > 0) {
        h.widthInc = clampSide(at(9));
        h.heightInc = clampSide(at(10));
    }
    // Base size is read only from a value of 17 items or more; a 15-item value leaves it unset
    // even when the flag is present.
    if ((flags & pBaseSize) && n >= 17 && at(15) >= 0 && at(16) >= 0) {
        h.baseWidth = clampSide(at(15));
        h.baseHeight = clampSide(at(16));
    }
    return h;
}

std::optional<FrameExtents> decodeFrameExtents(const PropertyBytes& p) {
    if (count32(p) < 4)
        return std::nullopt;
    // Any side above 4096 rejects the whole property rather than being clamped.
    constexpr std::uint32_t maxExtent = 4096;
    std::uint32_t v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        v[i] = item32(p.bytes, i);
        if (v[i] > maxExtent)
            return std::nullopt;
    }
    return FrameExtents{static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                        static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3])};
}

std::optional<Image> decodeIcon(const PropertyBytes& p) {
    std::size_t n = count32(p);
    std::size_t i = 0;
    std::optional<std::size_t> best;
    std::uint64_t bestPixels = 0;
    // The property is a run of entries, each a width, a height, then width*height pixels; the loop
    // keeps the largest entry within maxIconSide and maxIconPixels. A zero side or an entry that
    // runs past the data ends the walk, and what was found before it is kept.
    while (n - i >= 2) {
        std::uint64_t w = item32(p.bytes, i);
        std::uint64_t h = item32(p.bytes, i + 1);
        if (w == 0 || h == 0)
            break;
        std::uint64_t pixels = w * h;  // both < 2^32: no overflow in 64 bits
        if (pixels > n - i - 2)
            break;
        if (w <= maxIconSide && h <= maxIconSide && pixels <= maxIconPixels &&
            pixels > bestPixels) {
            best = i;
            bestPixels = pixels;
        }
        // i never passes n, because pixels was checked against the items left, so n - i cannot
        // wrap.
        i += 2 + static_cast<std::size_t>(pixels);
    }
    if (!best)
        return std::nullopt;
    Image img;
    img.width = static_cast<int>(item32(p.bytes, *best));
    img.height = static_cast<int>(item32(p.bytes, *best + 1));
    img.argb.resize(static_cast<std::size_t>(bestPixels));
    for (std::size_t k = 0; k < bestPixels; ++k) {
        std::uint32_t px = item32(p.bytes, *best + 2 + k);
        std::uint32_t a = px >> 24;
        // Premultiplies each colour by alpha with rounding: a = 128 and c = 255 give (32640 + 127)
        // / 255 = 128.
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        img.argb[k] = (a << 24) | (mul((px >> 16) & 0xFF) << 16) | (mul((px >> 8) & 0xFF) << 8) |
                      mul(px & 0xFF);
    }
    return img;
}

std::optional<Rect> decodeWorkArea(const PropertyBytes& p, std::uint32_t desktop) {
    std::size_t n = count32(p);
    // 64-bit arithmetic, so desktop * 4 cannot overflow; each desktop owns four items: x, y,
    // width, height.
    std::uint64_t first = static_cast<std::uint64_t>(desktop) * 4;
    if (first + 4 > n)
        return std::nullopt;
    auto at = [&](std::uint64_t k) { return static_cast<std::int32_t>(item32(p.bytes, k)); };
    std::int32_t w = at(first + 2), h = at(first + 3);
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return Rect{static_cast<double>(at(first)), static_cast<double>(at(first + 1)),
                static_cast<double>(w), static_cast<double>(h)};
}

DesktopEntry parseDesktopEntry(std::string_view text) {
    DesktopEntry e;
    bool inMainGroup = false;
    // Also strips a trailing CR, so files with CRLF line ends parse the same.
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
            s.remove_suffix(1);
        }
        return s;
    };
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Only keys under [Desktop Entry] count; any other group header switches reading off
            // until that header appears again.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view key = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        // Keys are compared exactly, so localized keys such as Name[de] are ignored. A repeated
        // key overwrites the earlier value.
        if (key == "Name") {
            e.name = repairUtf8(value);
        } else if (key == "StartupWMClass") {
            e.startupWmClass = repairUtf8(value);
        } else if ((key == "NoDisplay" || key == "Hidden") && value == "true") {
            e.hidden = true;
        } else if (key == "Type") {
            e.isApplication = value == "Application";
        }
    }
    return e;
}

namespace {

// Whether any hint constrains the size; without one only the protocol's limits apply.
bool constrainsSize(const SizeHints& h) {
    // A missing increment or one of 1 changes nothing, so only larger increments count.
    return h.minWidth || h.minHeight || h.maxWidth || h.maxHeight || h.baseWidth || h.baseHeight ||
           h.widthInc > 1 || h.heightInc > 1;
}

}  // namespace

Size constrainClientSize(const SizeHints& hints, std::int32_t width, std::int32_t height) {
    // The window manager's defaults: minimum 0, base unset (-1), no maximum, increment 1.
    auto side = [](std::int64_t w, std::optional<std::int32_t> min, std::optional<std::int32_t> max,
                   std::optional<std::int32_t> base, bool anyBase, bool anyMin, std::int64_t inc) {
        std::int64_t minV = min.value_or(0);
        std::int64_t baseV = base.value_or(-1);
        std::int64_t basew = anyBase ? baseV : minV;  // base falls back to the minimum
        std::int64_t minw = anyMin ? minV : baseV;    // and the minimum to the base
        if (max && w > *max)
            w = *max;
        if (w < minw)
            w = minw;
        // Rounds down to a whole number of increments above the base: with minimum 100, base 20
        // and increment 10, a request of 257 becomes 20 + 23*10 = 250.
        w -= basew;
        w /= inc;
        // Keeps the rounded result at least one pixel when the base is 0 or below.
        if (basew + w < 1)
            w = 1 - basew;
        w *= inc;
        w += basew;
        // Whatever the hints say, the result stays between 1 and maxWindowSide.
        return std::clamp<std::int64_t>(w, 1, maxWindowSide);
    };
    bool anyBase = hints.baseWidth.has_value() || hints.baseHeight.has_value();
    if (!constrainsSize(hints)) {
        // No hints, the usual case on every write: only the protocol's limits apply.
        return {static_cast<double>(std::clamp<std::int32_t>(width, 1, maxWindowSide)),
                static_cast<double>(std::clamp<std::int32_t>(height, 1, maxWindowSide))};
    }
    // A minimum of 0 counts as no minimum, so the base size then serves as the minimum. One set
    // minimum makes anyMin true for both axes.
    bool anyMin = hints.minWidth.value_or(0) != 0 || hints.minHeight.value_or(0) != 0;
    return {static_cast<double>(side(width, hints.minWidth, hints.maxWidth, hints.baseWidth,
                                     anyBase, anyMin, std::max(1, hints.widthInc))),
            static_cast<double>(side(height, hints.minHeight, hints.maxHeight, hints.baseHeight,
                                     anyBase, anyMin, std::max(1, hints.heightInc)))};
}

Rect keepOnScreen(const Rect& old, const Rect& wanted, std::span<const Rect> monitorWorkAreas,
                  bool normalWindow) {
    // With no monitor areas the wanted frame passes through unchanged.
    if (monitorWorkAreas.empty())
        return wanted;
    // Integer arithmetic, as the window manager does it.
    auto I = [](double v) { return static_cast<std::int64_t>(v); };
    std::int64_t x = I(wanted.x), y = I(wanted.y), fw = I(wanted.width), fh = I(wanted.height);
    std::int64_t ox = I(old.x), oy = I(old.y), ow = I(old.width), oh = I(old.height);
    // An edge that only grows while the opposite edge stays put is pushed back fully inside.
    bool stationaryL = ox == x, stationaryR = ox + ow == x + fw;
    bool stationaryT = oy == y, stationaryB = oy + oh == y + fh;
    bool rudeL = stationaryR && x < ox, rudeR = stationaryL && x + fw > ox + ow;
    bool rudeT = stationaryB && y < oy, rudeB = stationaryT && y + fh > oy + oh;
    bool found = false;
    for (std::size_t i = 0; i < monitorWorkAreas.size(); ++i) {
        const Rect& m = monitorWorkAreas[i];
        Rect a = m;
        // Monitors that do not overlap the wanted frame are skipped, except that when none
        // overlapped, the last one in the list applies the rules against the first monitor. Each
        // overlapping monitor applies the rules in turn to the x and y left by the one before.
        if (!intersects(m, wanted)) {
            if (i + 1 < monitorWorkAreas.size() || found)
                continue;
            a = monitorWorkAreas[0];
        } else {
            found = true;
        }
        std::int64_t ax = I(a.x), ay = I(a.y), aw = I(a.width), ah = I(a.height);
        if (normalWindow) {
            // At least a tenth of the window stays on the monitor, and its top stays reachable.
            if (x + fw / 10 >= ax + aw - 1)
                x = ax + aw - fw / 10;
            if (y + fh / 10 >= ay + ah - 1)
                y = ay + ah - fh / 10;
            if (x + fw * 9 / 10 - 1 < ax)
                x = ax - fw * 9 / 10;
            if (y + fh * 9 / 10 - 1 < ay)
                y = ay - fh * 9 / 10;
        }
        if (rudeL && x < ax)
            x = ax;
        if (rudeR && x + fw > ax + aw)
            x = ax + std::max<std::int64_t>(0, aw - fw);
        if (rudeT && y < ay)
            y = ay;
        if (rudeB && y + fh > ay + ah)
            y = ay + std::max<std::int64_t>(0, ah - fh);
    }
    // Only the origin moves; the size passes through unchanged.
    return {static_cast<double>(x), static_cast<double>(y), wanted.width, wanted.height};
}

std::optional<Image> scaleZPixmap(std::span<const std::uint8_t> data, int width, int height,
                                  int bytesPerLine, bool hasAlpha, int outWidth, int outHeight) {
    constexpr int maxSide = 16384;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return std::nullopt;
    if (outWidth <= 0 || outHeight <= 0 || outWidth > 4096 || outHeight > 4096) {
        return std::nullopt;
    }
    // Each source row must hold width 4-byte pixels and all height rows must fit in data, so every
    // read below stays inside the span.
    if (bytesPerLine < width * 4)
        return std::nullopt;
    if (static_cast<std::uint64_t>(bytesPerLine) * static_cast<std::uint64_t>(height) >
        data.size()) {
        return std::nullopt;
    }
    Image out;
    out.width = outWidth;
    out.height = outHeight;
    out.argb.resize(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight));
    for (int oy = 0; oy < outHeight; ++oy) {
        // Box filter: each output pixel averages the source block from x0 to x1 and from y0 to y1,
        // ends excluded. Scaling 100 wide to 32, output column 0 averages source columns 0 to 2.
        int y0 = static_cast<int>(static_cast<std::int64_t>(oy) * height / outHeight);
        // The max keeps at least one source pixel per block when enlarging, so n is never 0:
        // scaling 16 to 32 maps outputs 0 and 1 both to source column 0.
        int y1 = std::max(y0 + 1,
                          static_cast<int>(static_cast<std::int64_t>(oy + 1) * height / outHeight));
        for (int ox = 0; ox < outWidth; ++ox) {
            int x0 = static_cast<int>(static_cast<std::int64_t>(ox) * width / outWidth);
            int x1 = std::max(
                x0 + 1, static_cast<int>(static_cast<std::int64_t>(ox + 1) * width / outWidth));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = data.data() + static_cast<std::size_t>(sy) * bytesPerLine;
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* px = row + static_cast<std::size_t>(sx) * 4;
                    sum[0] += px[0];
                    sum[1] += px[1];
                    sum[2] += px[2];
                    // Without alpha the fourth byte is ignored and every pixel counts as opaque.
                    sum[3] += hasAlpha ? px[3] : 255;
                }
            }
            std::uint64_t n =
                static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
            auto c = [&](int k) { return static_cast<std::uint32_t>(sum[k] / n); };
            // Byte 0 of each source pixel lands in the lowest byte of the result and byte 3 in the
            // alpha byte.
            out.argb[static_cast<std::size_t>(oy) * outWidth + ox] =
                (c(3) << 24) | (c(2) << 16) | (c(1) << 8) | c(0);
        }
    }
    return out;
}

}  // namespace nestora::x11
