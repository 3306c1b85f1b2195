// Points, sizes and rectangles in points (doubles), shared by every layer. Which coordinate space
// a rectangle belongs to is a property of where it is stored; these types do not carry it.
#pragma once

#include <optional>
#include <string>

namespace nestora {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Log rendering: every number in its shortest round-trip form with a fractional part
// (900 -> "900.0"); a rectangle as "(x, y, width, height)", a size as "(width, height)".
std::string describeNumber(double v);
std::string describe(const Point& p);
std::string describe(const Size& s);
std::string describe(const Rect& r);
std::string describe(const std::optional<Rect>& r);  // "nil" when absent
std::string describe(const std::optional<Size>& s);  // "nil" when absent

}  // namespace nestora
