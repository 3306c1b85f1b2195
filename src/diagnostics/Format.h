// Log message formatting with the directives the trace lines use ("%@", "%d", "%u", "%ld",
// "%lu", "%.0f", "%.3f", "%%"). The format must be a literal (checked at compile time), so
// outside text such as a window title can only ever be an argument, never the format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Geometry.h"

namespace nestora {

class Fmt {
  public:
    template <size_t N>
    consteval Fmt(const char (&literal)[N])
        : text_(literal, N - 1) {}  // NOLINT: implicit on purpose
    std::string_view text() const { return text_; }

  private:
    std::string_view text_;
};

// One formatted argument: its text for "%@" and its numeric forms for the number directives.
struct FormatArg {
    std::string text;
    bool isNumber = false;
    bool isFloating = false;
    long long integer = 0;
    double floating = 0;
};

inline FormatArg formatArg(const std::string& s) {
    return {s};
}
inline FormatArg formatArg(std::string_view s) {
    return {std::string(s)};
}
inline FormatArg formatArg(const char* s) {
    return {s ? std::string(s) : std::string("(null)")};
}
inline FormatArg formatArg(bool b) {
    return {b ? "1" : "0", true, false, b ? 1 : 0, b ? 1.0 : 0.0};
}
inline FormatArg formatArg(const Rect& r) {
    return {describe(r)};
}
inline FormatArg formatArg(const Size& s) {
    return {describe(s)};
}
inline FormatArg formatArg(const Point& p) {
    return {describe(p)};
}
inline FormatArg formatArg(const std::optional<Rect>& r) {
    return {describe(r)};
}
inline FormatArg formatArg(const std::optional<Size>& s) {
    return {describe(s)};
}
inline FormatArg formatArg(const std::optional<std::string>& s) {
    return {s ? *s : "nil"};
}
template <typename T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)FormatArg formatArg(T v) {
    return {std::to_string(v), true, false, static_cast<long long>(v), static_cast<double>(v)};
}
template <typename T>
requires std::is_floating_point_v<T> FormatArg formatArg(T v) {
    return {describeNumber(static_cast<double>(v)), true, true, static_cast<long long>(v),
            static_cast<double>(v)};
}

std::string formatMessage(std::string_view format, const std::vector<FormatArg>& args);

template <typename... Args>
std::string format(Fmt fmt, const Args&... args) {
    return formatMessage(fmt.text(), std::vector<FormatArg>{formatArg(args)...});
}

}  // namespace nestora
