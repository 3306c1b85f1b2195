// Splits a fuzzer's bytes into a property as another X client could set it: a claimed type and
// format, then the value. A broken invariant traps, which libFuzzer reports as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/x11/X11Decode.h"

namespace nestora::x11::fuzz {

inline constexpr std::uint32_t utf8Atom = 100, stringAtom = 31, compoundAtom = 101;

inline PropertyBytes property(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {};
    static constexpr std::uint8_t formats[] = {0, 8, 16, 32};
    static constexpr std::uint32_t types[] = {0, utf8Atom, stringAtom, compoundAtom, 6, 33};
    std::uint8_t head = data[0];
    return {types[(head >> 2) % 6], formats[head & 3], std::span(data + 1, size - 1)};
}

inline void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace nestora::x11::fuzz
