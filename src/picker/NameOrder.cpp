// Case folding and base letters for Latin-1, Latin Extended-A, Greek and Cyrillic: the scripts of
// most application names. Characters outside these tables keep their code point.
#include "picker/NameOrder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nestora {

namespace {

constexpr char32_t replacement = 0xFFFD;

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, min = 0x10000;
        } else {
            out.push_back(replacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        for (; j <= i + static_cast<std::size_t>(extra); ++j) {
            if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
        }
        if (j != i + 1 + static_cast<std::size_t>(extra) || cp < min || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            // One replacement for the bad lead byte; what follows is decoded afresh.
            out.push_back(replacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i = j;
    }
    return out;
}

char32_t foldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c < 0xC0)
        return c;
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130)
            return 'i';  // capital I with dot: its lower case is a plain i here
        if (c == 0x178)
            return 0xFF;  // Ÿ
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper)
            return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 0x20;  // Greek capitals
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;  // Cyrillic capitals
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;  // Cyrillic capitals with marks
    return c;
}

// Base letters of U+00C0..U+00FF and U+0100..U+017F. Upper-case letters fold first, so only the
// lower-case positions of these tables are read. '.' marks a symbol (× ÷), '?' a letter without a
// Latin base (þ), and '&', '$', '#', '%' the two-letter expansions "ae", "ss", "ij", "oe".
constexpr std::string_view latin1Base =
    "aaaaaa&ceeeeiiiidnooooo.ouuuuy?$"
    "aaaaaa&ceeeeiiiidnooooo.ouuuuy?y";
constexpr std::string_view latinExtABase =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii##jjkkkllllllllllnnnnnnnnnoooooo%%rrrrrr"
    "sssssssstttttt"
    "uuuuuuuuuuuuwwyyyzzzzzzs";

// The expected length check below keeps the tables honest.
static_assert(latin1Base.size() == 64);

enum Group : std::uint32_t { symbols = 0, digits = 1, latin = 2, other = 3 };

constexpr std::uint32_t weight(Group g, char32_t c) {
    return (static_cast<std::uint32_t>(g) << 24) | static_cast<std::uint32_t>(c);
}

void appendBase(char base, std::vector<std::uint32_t>& out) {
    switch (base) {
        case '&':
            out.push_back(weight(latin, 'a')), out.push_back(weight(latin, 'e'));
            return;
        case '$':
            out.push_back(weight(latin, 's')), out.push_back(weight(latin, 's'));
            return;
        case '#':
            out.push_back(weight(latin, 'i')), out.push_back(weight(latin, 'j'));
            return;
        case '%':
            out.push_back(weight(latin, 'o')), out.push_back(weight(latin, 'e'));
            return;
        default:
            out.push_back(weight(latin, static_cast<char32_t>(base)));
    }
}

// First-level weights of one case-folded character.
void appendPrimary(char32_t f, char32_t original, std::vector<std::uint32_t>& out) {
    if (f >= 'a' && f <= 'z')
        return out.push_back(weight(latin, f));
    if (f >= '0' && f <= '9')
        return out.push_back(weight(digits, f));
    if (f < 0xC0)
        return out.push_back(weight(symbols, f));  // ASCII and Latin-1 punctuation and symbols
    char base = 0;
    if (f <= 0xFF)
        base = latin1Base[f - 0xC0];
    else if (f <= 0x17F)
        base = latinExtABase[f - 0x100];
    if (base == '.')
        return out.push_back(weight(symbols, f));
    if (base == 0 || base == '?') {
        // General punctuation (dashes, quotes, ellipsis) still counts as punctuation.
        if (original >= 0x2000 && original <= 0x206F)
            return out.push_back(weight(symbols, f));
        return out.push_back(weight(other, f));
    }
    appendBase(base, out);
}

struct Keys {
    std::vector<std::uint32_t> primary;
    std::u32string folded;
};

Keys keysOf(std::string_view name) {
    Keys k;
    const std::u32string chars = decodeUtf8(name);
    k.folded.reserve(chars.size());
    k.primary.reserve(chars.size());
    for (char32_t c : chars) {
        const char32_t f = foldCase(c);
        k.folded.push_back(f);
        appendPrimary(f, c, k.primary);
    }
    return k;
}

template <typename Seq>
int compareSeq(const Seq& a, const Seq& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

static_assert(latinExtABase.size() == 128);

int compareNames(std::string_view a, std::string_view b) {
    if (a == b)
        return 0;
    const Keys ka = keysOf(a);
    const Keys kb = keysOf(b);
    if (int c = compareSeq(ka.primary, kb.primary))
        return c;
    return compareSeq(ka.folded, kb.folded);
}

}  // namespace nestora
