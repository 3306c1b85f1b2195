// Conversions between Qt's global coordinates and AX and AppKit space, with a primary screen
// that is not at the origin of the virtual desktop.
#include "platform/qt/QtScreenSpace.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace nestora {
namespace {

using namespace qtspace;

TEST(QtScreenSpace, ConvertsBetweenQtAxAndAppKit) {
    const QRect primary(1280, 0, 1920, 1080);
    const struct {
        QRectF qt;
        Rect ax;
        Rect appKit;
    } cases[] = {
        {{1280, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {{1380, 100, 400, 300}, {100, 100, 400, 300}, {100, 680, 400, 300}},
        // A screen to the left of the primary, taller than it: below AppKit's origin.
        {{0, 0, 1280, 1024}, {-1280, 0, 1280, 1024}, {-1280, 56, 1280, 1024}},
        {{1000, 1000, 600, 200}, {-280, 1000, 600, 200}, {-280, -120, 600, 200}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(axFromQt(c.qt, primary), c.ax);
        EXPECT_EQ(appKitFromQt(c.qt, primary), c.appKit);
        EXPECT_EQ(appKitFromAx(c.ax, primary), c.appKit);
        EXPECT_EQ(appKitFromAx(c.appKit, primary), c.ax) << "the flip is its own inverse";
        EXPECT_EQ(qtFromAx(c.ax, primary), c.qt);
        EXPECT_EQ(qtFromAppKit(c.appKit, primary), c.qt);
    }
}

TEST(QtScreenSpace, ListsScreensPrimaryFirstInAppKitSpace) {
    if (QGuiApplication::screens().size() != 2)
        GTEST_SKIP() << "needs the two offscreen screens set up by main";
    const auto screens = currentScreens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(screens[1].frame, (Rect{-1280, 56, 1280, 1024}));
}

}  // namespace
}  // namespace nestora
