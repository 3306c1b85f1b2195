// Conversions between Qt's global coordinates (origin top-left of the virtual desktop, y down)
// and the program's two spaces: AX space (origin top-left of the primary screen, y down) and
// AppKit space (origin bottom-left of the primary screen, y up). Qt's global coordinates are X's
// root coordinates at a device pixel ratio of 1.
#pragma once

#include <QRect>
#include <optional>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Screens.h"

class QScreen;

namespace nestora::qtspace {

// primary: the primary screen's geometry in Qt's global coordinates.
Rect axFromQt(const QRectF& r, const QRect& primary);
QRectF qtFromAx(const Rect& r, const QRect& primary);
Rect appKitFromQt(const QRectF& r, const QRect& primary);
QRectF qtFromAppKit(const Rect& r, const QRect& primary);
Rect appKitFromAx(const Rect& r, const QRect& primary);

// The nearest whole-pixel rectangle (Qt's widget geometry is integral).
QRect toPixels(const QRectF& r);

// A Qt screen's frame and visible frame in AppKit space.
Screen screenFromQt(const QScreen& screen, const QRect& primary);
// Every screen, the primary first; empty when the application has none.
std::vector<Screen> currentScreens();
// The primary screen's geometry; absent when there is no screen.
std::optional<QRect> primaryGeometry();

}  // namespace nestora::qtspace
