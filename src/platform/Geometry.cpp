// Log rendering of geometry values; kept beside the types so every layer prints them alike.
#include "platform/Geometry.h"

#include <charconv>
#include <cmath>

namespace nestora {

std::string describeNumber(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    // Shortest form may be "900" or "1e+20": give it a fractional part the way the log expects.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

std::string describe(const Point& p) {
    return "(" + describeNumber(p.x) + ", " + describeNumber(p.y) + ")";
}

std::string describe(const Size& s) {
    return "(" + describeNumber(s.width) + ", " + describeNumber(s.height) + ")";
}

std::string describe(const Rect& r) {
    return "(" + describeNumber(r.x) + ", " + describeNumber(r.y) + ", " + describeNumber(r.width) +
           ", " + describeNumber(r.height) + ")";
}

std::string describe(const std::optional<Rect>& r) {
    return r ? describe(*r) : "nil";
}
std::string describe(const std::optional<Size>& s) {
    return s ? describe(*s) : "nil";
}

}  // namespace nestora
