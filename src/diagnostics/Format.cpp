// The directive interpreter behind format(): a small, total subset of printf. A directive with no
// argument left prints nothing; a mismatched kind prints the argument's text.
#include "diagnostics/Format.h"

#include <cinttypes>
#include <cstdio>

namespace nestora {

namespace {

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

std::string formatMessage(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 32);
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        // Parse "%[.N][l|ll]X".
        size_t j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        int precision = -1;
        if (format[j] == '.') {
            precision = 0;
            ++j;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                precision = precision * 10 + (format[j] - '0');
                ++j;
            }
        }
        while (j < format.size() && format[j] == 'l')
            ++j;
        if (j >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        char conv = format[j];
        i = j;
        if (next >= args.size())
            continue;
        const FormatArg& a = args[next++];
        switch (conv) {
            case 'd':
            case 'i':
                out += a.isNumber ? std::to_string(a.integer) : a.text;
                break;
            case 'u':
                // A negative value prints as its 32-bit two's complement, as C's %u would.
                out += a.isNumber
                           ? (a.integer < 0 ? std::to_string(static_cast<std::uint32_t>(a.integer))
                                            : std::to_string(a.integer))
                           : a.text;
                break;
            case 'f':
                out += a.isNumber ? fixed(a.floating, precision < 0 ? 6 : precision) : a.text;
                break;
            default:  // '@' and anything unknown: the argument's description
                out += a.text;
                break;
        }
    }
    return out;
}

}  // namespace nestora
