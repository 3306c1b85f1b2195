// The property decoders and the window manager's geometry rules, on crafted bytes: what other
// clients may put in their properties must decode to safe, bounded values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/x11/X11Decode.h"

namespace nestora::x11 {
namespace {

// decodeText chooses how to read a property by comparing its type with the three atoms in
// textAtoms; cardinalAtom is outside that set, so text typed with it counts as an unknown type.
constexpr std::uint32_t utf8Atom = 100, stringAtom = 31, compoundAtom = 101, cardinalAtom = 6;
const TextAtoms textAtoms{utf8Atom, stringAtom, compoundAtom};

// Bytes that outlive the PropertyBytes viewing them.
struct Prop {
    std::vector<std::uint8_t> data;
    // The result views data in place, so the Prop must stay alive and unchanged for as long as
    // that view is used; every case here keeps its Prop in the case table.
    PropertyBytes bytes(std::uint32_t type, std::uint8_t format) const {
        return {type, format, data};
    }
};
// Builds a format-8 payload byte for byte; embedded NULs survive only when the caller builds the
// string with an explicit length, as the list cases do.
Prop text(std::string_view s) {
    return {{s.begin(), s.end()}};
}
// Lays each word out in host byte order, four bytes apiece, so {1, 2, 3} becomes 12 bytes; the
// copy is skipped for an empty list so memcpy never gets the data pointer of an empty vector.
Prop words(const std::vector<std::uint32_t>& v) {
    Prop p;
    p.data.resize(v.size() * 4);
    if (!v.empty())
        std::memcpy(p.data.data(), v.data(), p.data.size());
    return p;
}

// Each case checks both that the result is valid UTF-8 and its exact bytes; in the invalid cases
// every rejected input byte gets its own copy of the same three-byte output sequence, so a
// four-byte bad sequence turns into four of them.
TEST(X11Decode, TextIsAlwaysValidUtf8AndBounded) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"ascii", "Terminal", "Terminal"},
        {"multibyte", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80"},
        {"truncated sequence", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"stray continuation and FF", "x\x80\xFFy", "x\xEF\xBF\xBD\xEF\xBF\xBDy"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string out = repairUtf8(k.in);
        EXPECT_TRUE(isValidUtf8(out));
        EXPECT_EQ(out, k.out);
    }
    // Truncation never splits a character.
    std::string long3(3000, '\0');
    // Fills the 3000 bytes with 1000 copies of one three-byte character.
    for (std::size_t i = 0; i < 1000; ++i)
        long3.replace(i * 3, 3, "\xE2\x9C\x93");
    // With a limit of 100 bytes only 33 whole three-byte characters fit (33 * 3 = 99), so the last
    // byte of room stays unused instead of holding part of a character.
    std::string bounded = repairUtf8(long3, 100);
    EXPECT_EQ(bounded.size(), 99u);
    EXPECT_TRUE(isValidUtf8(bounded));
    // Each byte above 0x7F becomes two UTF-8 bytes, so this 4-byte input comes out as 5 bytes.
    EXPECT_EQ(latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
    // 10000 such bytes would need 20000 output bytes, yet the result must still fit in
    // maxTextBytes.
    EXPECT_LE(latin1ToUtf8(std::string(10000, '\xE9')).size(), maxTextBytes);
}

TEST(X11Decode, TextPropertiesByTypeAndFormat) {
    struct Case {
        const char* name;
        Prop prop;
        std::uint32_t type;
        std::uint8_t format;
        std::optional<std::string> out;
    };
    // A list yields only its first NUL-terminated item, compound-text escape sequences are
    // removed, and a wrong format, an unknown type or a deleted property (type 0, format 0) gives
    // nullopt.
    const Case cases[] = {
        {"utf8", text("Editor \xE2\x80\x94 x"), utf8Atom, 8, "Editor \xE2\x80\x94 x"},
        {"latin1 string", text("na\xEFve"), stringAtom, 8, "na\xC3\xAFve"},
        {"first of a list", text(std::string("one\0two", 7)), utf8Atom, 8, "one"},
        {"compound text drops set switches", text("\x1b-Aabc\x1b(Bdef"), compoundAtom, 8, "abcdef"},
        {"wrong format", text("abcd"), utf8Atom, 32, std::nullopt},
        {"unknown type", text("abcd"), cardinalAtom, 8, std::nullopt},
        {"deleted", text(""), 0, 0, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(decodeText(k.prop.bytes(k.type, k.format), textAtoms), k.out);
    }
}

TEST(X11Decode, ClassListsAndCardinals) {
    // The explicit length of 12 keeps both NUL separators, the trailing one included; a plain
    // literal would stop at the first NUL.
    Prop cls = text(std::string("xterm\0XTerm\0", 12));
    EXPECT_EQ(decodeWmClass(cls.bytes(stringAtom, 8)), (WmClass{"xterm", "XTerm"}));
    // With no NUL separator the whole value is the instance and the class is empty.
    Prop onlyInstance = text("solo");
    EXPECT_EQ(decodeWmClass(onlyInstance.bytes(stringAtom, 8)), (WmClass{"solo", ""}));
    Prop latin = text(std::string("\xE9t\xE9\0C\0", 6));
    EXPECT_EQ(decodeWmClass(latin.bytes(stringAtom, 8))->instance, "\xC3\xA9t\xC3\xA9");
    // The same bytes read as format 32 are refused rather than reinterpreted.
    EXPECT_EQ(decodeWmClass(cls.bytes(stringAtom, 32)), std::nullopt);

    Prop list = words({1, 2, 3});
    EXPECT_EQ(decodeList32(list.bytes(cardinalAtom, 32)), (std::vector<std::uint32_t>{1, 2, 3}));
    // The second argument caps how many items are returned.
    EXPECT_EQ(decodeList32(list.bytes(cardinalAtom, 32), 2), (std::vector<std::uint32_t>{1, 2}));
    // A format-8 property yields no items, not a reinterpretation of its bytes.
    EXPECT_TRUE(decodeList32(list.bytes(cardinalAtom, 8)).empty());
    Prop ragged = list;
    ragged.data.pop_back();  // 11 bytes: the partial item is not read
    EXPECT_EQ(decodeList32(ragged.bytes(cardinalAtom, 32)).size(), 2u);

    struct PidCase {
        std::uint32_t value;
        std::optional<std::int32_t> pid;
    };
    // Zero, 0xFFFFFFFF and one above 4 * 1024 * 1024 are all refused as process ids, while an
    // ordinary value passes through unchanged.
    for (PidCase k :
         {PidCase{0, std::nullopt}, PidCase{1234, 1234}, PidCase{0xFFFFFFFF, std::nullopt},
          PidCase{4 * 1024 * 1024 + 1, std::nullopt}}) {
        Prop p = words({k.value});
        EXPECT_EQ(decodePid(p.bytes(cardinalAtom, 32)), k.pid) << k.value;
    }
}

TEST(X11Decode, SizeHintsDropMeaninglessValues) {
    // flags, x, y, w, h, min w/h, max w/h, inc w/h, aspects (4), base w/h, gravity
    auto hints = [](std::uint32_t flags, std::int32_t minW, std::int32_t minH, std::int32_t maxW,
                    std::int32_t maxH, std::int32_t incW, std::int32_t incH, std::int32_t baseW,
                    std::int32_t baseH) {
        // Builds the 18-word layout listed above; negative sizes are cast to their 32-bit
        // two's-complement patterns, and the final word is the gravity.
        return words({flags, 0, 0, 0, 0, static_cast<std::uint32_t>(minW),
                      static_cast<std::uint32_t>(minH), static_cast<std::uint32_t>(maxW),
                      static_cast<std::uint32_t>(maxH), static_cast<std::uint32_t>(incW),
                      static_cast<std::uint32_t>(incH), 0, 0, 0, 0,
                      static_cast<std::uint32_t>(baseW), static_cast<std::uint32_t>(baseH), 1});
    };
    // Flag bits saying which groups of fields the client set; a field whose bit is clear is
    // ignored even when nonzero, as the flags unset case shows.
    constexpr std::uint32_t pMin = 16, pMax = 32, pInc = 64, pBase = 256;
    struct Case {
        const char* name;
        Prop prop;
        SizeHints out;
    };
    SizeHints minOnly;
    minOnly.minWidth = 1000;
    minOnly.minHeight = 700;
    SizeHints all;
    all.minWidth = 10, all.minHeight = 20, all.maxWidth = 500, all.maxHeight = 400;
    all.widthInc = 7, all.heightInc = 13, all.baseWidth = 4, all.baseHeight = 4;
    SizeHints clamped;
    clamped.maxWidth = maxWindowSide;
    clamped.maxHeight = maxWindowSide;
    // Negative or zero sizes and increments drop to unset, a maximum of 0x7FFFFFFF is clamped to
    // maxWindowSide, and a seven-word property decodes to empty hints as a whole even though its
    // minimum words are present.
    const Case cases[] = {
        {"minimum", hints(pMin, 1000, 700, 0, 0, 0, 0, 0, 0), minOnly},
        {"everything", hints(pMin | pMax | pInc | pBase, 10, 20, 500, 400, 7, 13, 4, 4), all},
        {"flags unset", hints(0, 10, 20, 500, 400, 7, 13, 4, 4), SizeHints{}},
        {"negative and zero", hints(pMin | pMax | pInc | pBase, -5, -7, 0, 0, 0, -3, -1, -1),
         SizeHints{}},
        {"absurd maximum", hints(pMax, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0, 0), clamped},
        {"too short", words({pMin, 0, 0, 0, 0, 100, 100}), SizeHints{}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(decodeSizeHints(k.prop.bytes(cardinalAtom, 32)), k.out);
    }
}

TEST(X11Decode, FrameExtentsAndWorkArea) {
    Prop ext = words({1, 2, 24, 4});
    EXPECT_EQ(decodeFrameExtents(ext.bytes(cardinalAtom, 32)), (FrameExtents{1, 2, 24, 4}));
    // An extent with the top bit set makes the whole property invalid rather than being clamped.
    Prop absurd = words({1, 2, 0x80000000u, 4});
    EXPECT_EQ(decodeFrameExtents(absurd.bytes(cardinalAtom, 32)), std::nullopt);
    // Fewer than four words is not a frame extent.
    Prop shortExt = words({1, 2});
    EXPECT_EQ(decodeFrameExtents(shortExt.bytes(cardinalAtom, 32)), std::nullopt);

    // Four words per desktop: index 1 picks the second quadruple, at x 0 and y 30, 1280 by 770.
    Prop work = words({0, 0, 1280, 800, 0, 30, 1280, 770});
    EXPECT_EQ(decodeWorkArea(work.bytes(cardinalAtom, 32), 1), (Rect{0, 30, 1280, 770}));
    // Index 2 would need words 8 to 11, past the end of the eight-word property.
    EXPECT_EQ(decodeWorkArea(work.bytes(cardinalAtom, 32), 2), std::nullopt);
    // 0x40000000 desktops of four words each is 2^32 words, so the expected nullopt needs the
    // offset to be checked without wrapping around to a valid position.
    EXPECT_EQ(decodeWorkArea(work.bytes(cardinalAtom, 32), 0x40000000), std::nullopt);
}

TEST(X11Decode, IconsAreBoundedAndPremultiplied) {
    struct Case {
        const char* name;
        Prop prop;
        std::optional<std::pair<int, int>> size;
    };
    // Two icons in one property: a 2x1 one, then a 3x2 one filled with six words; the larger one
    // is expected.
    std::vector<std::uint32_t> two = {2, 1, 0xFFFF0000, 0x80FF0000, 3, 2};
    two.insert(two.end(), 6, 0xFF00FF00);
    // 0xFFFF * 0xFFFF pixels are claimed with only four present, 0x10000 * 0x10000 is exactly 2^32
    // and so overflows a 32-bit product, and a zero width is refused outright.
    const Case cases[] = {
        {"claims more than it has", words({0xFFFF, 0xFFFF, 1, 2, 3, 4}), std::nullopt},
        {"product beyond 32 bits", words({0x10000, 0x10000, 1}), std::nullopt},
        {"zero width", words({0, 5, 1, 2}), std::nullopt},
        {"largest that fits wins", words(two), std::pair{3, 2}},
        {"too big is skipped, parsing goes on",
         [] {
             // A 1025x1 icon is skipped and its 1025 pixels stepped over, so the 1x1 icon after it
             // is still found and returned.
             std::vector<std::uint32_t> v = {1025, 1};
             v.insert(v.end(), 1025, 0xFFFFFFFF);
             v.insert(v.end(), {1, 1, 0xFF0000FF});
             return words(v);
         }(),
         std::pair{1, 1}},
        {"empty", words({}), std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto icon = decodeIcon(k.prop.bytes(cardinalAtom, 32));
        ASSERT_EQ(icon.has_value(), k.size.has_value());
        if (!icon)
            continue;
        EXPECT_EQ(std::pair(icon->width, icon->height), *k.size);
        // The pixel vector holds exactly width * height entries.
        EXPECT_EQ(icon->argb.size(), static_cast<std::size_t>(icon->width * icon->height));
    }
    // One opaque pixel and one at alpha 0x80: premultiplying scales red 0xFF by 0x80 / 0xFF,
    // giving 0x80, while the opaque pixel is unchanged.
    Prop half = words({2, 1, 0xFFFF0000, 0x80FF0000});
    auto icon = decodeIcon(half.bytes(cardinalAtom, 32));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->argb, (std::vector<std::uint32_t>{0xFFFF0000, 0x80800000}));
}

TEST(X11Decode, DesktopEntries) {
    // Lines end in CRLF, comment lines are skipped, keys and values are trimmed of the spaces
    // around them, and the Name in the later action group does not replace the main one.
    DesktopEntry e = parseDesktopEntry(
        "# comment\r\n[Desktop Entry]\r\nType=Application\r\nName = Probe Editor \r\n"
        "StartupWMClass=ProbeEditor\r\n[Desktop Action new]\r\nName=New Window\r\n");
    EXPECT_EQ(e.name, "Probe Editor");
    EXPECT_EQ(e.startupWmClass, "ProbeEditor");
    EXPECT_TRUE(e.isApplication);
    EXPECT_FALSE(e.hidden);
    EXPECT_TRUE(parseDesktopEntry("[Desktop Entry]\nNoDisplay=true\n").hidden);
    // Keys count only inside the Desktop Entry group.
    EXPECT_FALSE(parseDesktopEntry("[Other]\nType=Application\nName=X\n").isApplication);
    // Invalid bytes in values are repaired like any other text.
    EXPECT_EQ(parseDesktopEntry("[Desktop Entry]\nName=\xFF\n").name, "\xEF\xBF\xBD");
}

TEST(X11Decode, ClientSizeFollowsTheHints) {
    auto make = [](auto fill) {
        SizeHints h;
        fill(h);
        return h;
    };
    struct Case {
        const char* name;
        SizeHints hints;
        Size asked;
        Size out;
    };
    // A negative or zero request is raised to one pixel in each direction.
    const Case cases[] = {
        {"no hints", SizeHints{}, {640, 480}, {640, 480}},
        {"at least one pixel", SizeHints{}, {-20, 0}, {1, 1}},
        {"minimum",
         make([](SizeHints& h) { h.minWidth = 1000, h.minHeight = 700; }),
         {880, 572},
         {1000, 700}},
        {"maximum",
         make([](SizeHints& h) { h.maxWidth = 400, h.maxHeight = 300; }),
         {900, 600},
         {400, 300}},
        {"increments from base",
         make([](SizeHints& h) {
             // Sizes are base plus a whole number of increments, rounded down: (500 - 4) / 7 is
             // 70, giving 4 + 490 = 494, and (400 - 4) / 13 is 30, giving 4 + 390 = 394.
             h.widthInc = 7, h.heightInc = 13, h.baseWidth = 4, h.baseHeight = 4;
         }),
         {500, 400},
         {494, 394}},
        {"increments from the minimum when no base",
         make([](SizeHints& h) {
             // With no base the steps count from the minimum: 25 + 7 * 10 = 95 for a width of 99,
             // while 31 leaves no whole step above 25, so the height stays 25.
             h.widthInc = 10, h.heightInc = 10, h.minWidth = 25, h.minHeight = 25;
         }),
         {99, 31},
         {95, 25}},
        {"fixed",
         make([](SizeHints& h) {
             // Equal minimum and maximum pin the size, whatever is asked.
             h.minWidth = h.maxWidth = 400;
             h.minHeight = h.maxHeight = 300;
         }),
         {10, 5000},
         {400, 300}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(constrainClientSize(k.hints, static_cast<std::int32_t>(k.asked.width),
                                      static_cast<std::int32_t>(k.asked.height)),
                  k.out);
    }
}

TEST(X11Decode, KeepOnScreenMatchesTheWindowManagersRules) {
    // A single 1280x800 monitor.
    const std::vector<Rect> monitor = {{0, 0, 1280, 800}};
    struct Case {
        const char* name;
        Rect old;
        Rect wanted;
        // False for windows these rules do not cover; such a window goes wherever it asks.
        bool normal;
        Rect out;
    };
    // Far right keeps a tenth of the 300 width, 30 pixels, on screen, so x becomes 1280 - 30 =
    // 1250; far up keeps a tenth of the 200 height, so y becomes 20 - 200 = -180.
    const Case cases[] = {
        {"inside", {10, 10, 300, 200}, {100, 100, 400, 300}, true, {100, 100, 400, 300}},
        {"far right keeps a tenth",
         {10, 10, 300, 200},
         {5000, 100, 300, 200},
         true,
         {1250, 100, 300, 200}},
        {"far up keeps a tenth",
         {10, 10, 300, 200},
         {10, -5000, 300, 200},
         true,
         {10, -180, 300, 200}},
        {"not normal goes anywhere",
         {10, 10, 300, 200},
         {5000, 100, 300, 200},
         false,
         {5000, 100, 300, 200}},
        {"right edge grows past the screen",
         {900, 10, 300, 200},
         {900, 10, 600, 200},
         true,
         {680, 10, 600, 200}},
        {"bottom grows past the screen",
         {10, 500, 300, 200},
         {10, 500, 300, 400},
         true,
         {10, 400, 300, 400}},
        {"moving and growing is not pushed",
         {900, 10, 300, 200},
         {901, 10, 600, 200},
         true,
         {901, 10, 600, 200}},
    };
    // A window that keeps its position but grows past the right or bottom edge is pushed back in,
    // to 1280 - 600 = 680 and 800 - 400 = 400; if it also moves, it stays where it asked to be.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(keepOnScreen(k.old, k.wanted, monitor, k.normal), k.out);
    }
    // With no monitors there is nothing to keep the window on, so it comes back unchanged.
    EXPECT_EQ(keepOnScreen({0, 0, 10, 10}, {5000, 0, 10, 10}, {}, true), (Rect{5000, 0, 10, 10}));
}

TEST(X11Decode, CapturedPixelsScaleByAreaAndRejectBadSizes) {
    // 2 x 2 BGRA: red, green / blue, white; averaged to one pixel.
    std::vector<std::uint8_t> px = {0,   0, 255, 255, 0,   255, 0,   255,
                                    255, 0, 0,   255, 255, 255, 255, 255};
    // Averaging the four pixels gives (255 + 0 + 0 + 255) / 4 = 127.5 in each channel, which ends
    // up as 0x7F with full alpha.
    auto one = scaleZPixmap(px, 2, 2, 8, false, 1, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->argb, (std::vector<std::uint32_t>{0xFF7F7F7F}));
    // At the same size the first pixel comes through, read from its BGRA bytes as opaque red.
    auto same = scaleZPixmap(px, 2, 2, 8, true, 2, 2);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->argb[0], 0xFFFF0000u);
    EXPECT_EQ(scaleZPixmap(px, 2, 3, 8, false, 1, 1), std::nullopt);  // more rows than data
    EXPECT_EQ(scaleZPixmap(px, 3, 2, 8, false, 1, 1), std::nullopt);  // line shorter than row
    EXPECT_EQ(scaleZPixmap(px, 2, 2, 8, false, 0, 1), std::nullopt);  // empty output
}

}  // namespace
}  // namespace nestora::x11
