// Titles, WM_CLASS and desktop entries: whatever the bytes, the text is valid UTF-8 and bounded.
#include <string_view>

#include "FuzzInput.h"

using namespace nestora::x11;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PropertyBytes p = fuzz::property(data, size);
    // The same three atoms that property() picks types from, so decodeText meets inputs that claim
    // each text type it knows, as well as inputs that claim other types.
    TextAtoms atoms{fuzz::utf8Atom, fuzz::stringAtom, fuzz::compoundAtom};
    if (auto t = decodeText(p, atoms)) {
        fuzz::require(isValidUtf8(*t) && t->size() <= maxTextBytes);
    }
    if (auto c = decodeWmClass(p)) {
        fuzz::require(isValidUtf8(c->instance) && isValidUtf8(c->className));
        fuzz::require(c->instance.size() <= maxTextBytes && c->className.size() <= maxTextBytes);
    }
    // The raw bytes, without the property header, feed the repair and desktop-entry checks.
    std::string_view raw(reinterpret_cast<const char*>(data), size);
    std::string repaired = repairUtf8(raw, 64);
    fuzz::require(isValidUtf8(repaired) && repaired.size() <= 64);
    // The test expects a limit of size * 3 + 3 never to cut the text, so repair must return the
    // input unchanged exactly when it is valid UTF-8.
    fuzz::require(isValidUtf8(raw) == (repairUtf8(raw, size * 3 + 3) == raw));
    DesktopEntry e = parseDesktopEntry(raw);
    fuzz::require(isValidUtf8(e.name) && isValidUtf8(e.startupWmClass));
    return 0;
}
