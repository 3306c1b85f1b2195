// The flips are done against the primary screen's height, the same reference the X11 backend
// and the simulated desktop use.
#include "platform/qt/QtScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace nestora::qtspace {

// Moves the origin to the primary screen's top-left. Example: with the primary at (1920,0), a Qt
// rect at x 2000 has AX x 80.
Rect axFromQt(const QRectF& r, const QRect& primary) {
    return {r.x() - primary.x(), r.y() - primary.y(), r.width(), r.height()};
}

QRectF qtFromAx(const Rect& r, const QRect& primary) {
    return {r.x + primary.x(), r.y + primary.y(), r.width, r.height};
}

// y' = H - (y + h). Example: with H 1080, AX y 100 and height 200 give 780, and flipping 780 again
// gives 100.
Rect appKitFromAx(const Rect& r, const QRect& primary) {
    // The flip is its own inverse.
    return {r.x, primary.height() - (r.y + r.height), r.width, r.height};
}

Rect appKitFromQt(const QRectF& r, const QRect& primary) {
    return appKitFromAx(axFromQt(r, primary), primary);
}

// Runs appKitFromAx on an AppKit rect, relying on that flip mapping AppKit back to AX.
QRectF qtFromAppKit(const Rect& r, const QRect& primary) {
    return qtFromAx(appKitFromAx(r, primary), primary);
}

// Each field is rounded on its own with halves going away from zero, so the right edge can differ
// by a pixel from round(x + width).
QRect toPixels(const QRectF& r) {
    return QRect(static_cast<int>(std::lround(r.x())), static_cast<int>(std::lround(r.y())),
                 static_cast<int>(std::lround(r.width())),
                 static_cast<int>(std::lround(r.height())));
}

Screen screenFromQt(const QScreen& screen, const QRect& primary) {
    return {appKitFromQt(QRectF(screen.geometry()), primary),
            appKitFromQt(QRectF(screen.availableGeometry()), primary)};
}

std::optional<QRect> primaryGeometry() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    return primary->geometry();
}

// The primary screen is pushed first, then every other screen, skipped by pointer comparison so
// the primary is not listed twice.
std::vector<Screen> currentScreens() {
    std::vector<Screen> out;
    const auto primary = primaryGeometry();
    if (!primary)
        return out;
    const QScreen* primaryScreen = QGuiApplication::primaryScreen();
    out.push_back(screenFromQt(*primaryScreen, *primary));
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s != primaryScreen)
            out.push_back(screenFromQt(*s, *primary));
    }
    return out;
}

}  // namespace nestora::qtspace
