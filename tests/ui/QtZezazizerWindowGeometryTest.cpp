// The zezazizer window's geometry: construction constants, the minimum size, the layout of the
// tab bar and content area, and frames in AppKit space.
#include <QWindow>
#include <cmath>

#include "WindowFixture.h"
#include "views/ContentAreaView.h"
#include "views/TabBarView.h"

namespace nestora {
namespace {

using uitest::WindowFixture;

class WindowGeometry : public WindowFixture {};

TEST_F(WindowGeometry, BuildsWithItsConstants) {
    EXPECT_EQ(widget()->windowTitle(), QString("Nestora"));
    EXPECT_EQ(widget()->size(), QSize(900, 620));
    EXPECT_EQ(window->minimumSize(), (Size{520, 360}));
    EXPECT_EQ(window->contentInsets(), ContentInsets{});
    EXPECT_EQ(window->windowNumber(), 0u) << "no number before the window is shown";
    EXPECT_TRUE(window->contentArea()->showsEmptyState());
    // Centred on the primary screen.
    const QPoint centre = widget()->geometry().center();
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(std::abs(centre.x() - screenCentre.x()), 1);
    EXPECT_LE(std::abs(centre.y() - screenCentre.y()), 1);

    showAndWait();
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->windowNumber(), 0u);
    EXPECT_EQ(window->tabBar()->geometry(), QRect(0, 0, 900, 38));
    EXPECT_EQ(window->contentArea()->geometry(), QRect(10, 38, 880, 572));
}

TEST_F(WindowGeometry, KeepsTheMinimumSizeAndLaysOutAfterResizes) {
    showAndWait();
    const struct {
        QSize requested;
        QSize content;
    } cases[] = {
        {{1200, 800}, {1200, 800}},
        {{100, 100}, {520, 360}},
        {{519, 900}, {520, 900}},
        {{700, 300}, {700, 360}},
    };
    for (const auto& c : cases) {
        widget()->resize(c.requested);
        EXPECT_EQ(widget()->size(), c.content);
        EXPECT_EQ(window->tabBar()->geometry(), QRect(0, 0, c.content.width(), 38));
        EXPECT_EQ(window->contentArea()->geometry(),
                  QRect(10, 38, c.content.width() - 20, c.content.height() - 48));
    }
    // The same through setFrame, which is in AppKit space and includes the decorations.
    const Rect f = window->frame();
    window->setFrame({f.x, f.y, 10, 10}, true);
    EXPECT_EQ(widget()->size(), QSize(520, 360));
}

TEST_F(WindowGeometry, ContentInsetsMoveTheContentArea) {
    showAndWait();
    const struct {
        ContentInsets insets;
        QRect tabBar;
        QRect content;
    } cases[] = {
        {{0, 10, -10, -10}, {0, 0, 900, 38}, {10, 38, 880, 572}},
        // Full-screen style: a menu bar of 25 on top, a dock of 70 at the bottom.
        {{25, 10, -10, -70}, {0, 25, 900, 38}, {10, 63, 880, 487}},
        {{0, 64, -30, -10}, {0, 0, 900, 38}, {64, 38, 806, 572}},
        {{0, 10, -10, -10}, {0, 0, 900, 38}, {10, 38, 880, 572}},  // and back
    };
    const QRect client = widget()->geometry();
    const QRect p = primary();
    for (const auto& c : cases) {
        window->setContentInsets(c.insets);
        EXPECT_EQ(window->contentInsets(), c.insets);
        EXPECT_EQ(window->tabBar()->geometry(), c.tabBar);
        EXPECT_EQ(window->contentArea()->geometry(), c.content);
        // On screen, in AppKit space: y counts up from the primary screen's bottom edge.
        const double top = client.y() - p.y() + c.content.y();
        const Rect expected{static_cast<double>(client.x() - p.x() + c.content.x()),
                            p.height() - (top + c.content.height()),
                            static_cast<double>(c.content.width()),
                            static_cast<double>(c.content.height())};
        EXPECT_EQ(window->contentAreaScreenRect(), expected);
    }
}

TEST_F(WindowGeometry, FramesRoundTripThroughAppKitSpace) {
    showAndWait();
    const QRect p = primary();
    const Rect frames[] = {
        {100, 200, 1000, 700},   // on the primary screen
        {-1100, 300, 800, 500},  // on the screen to the left of it
        {-300, 100, 900, 600},   // across both
    };
    for (const Rect& f : frames) {
        window->setFrame(f, true);
        EXPECT_EQ(window->frame(), f);
        // The outer frame in Qt's coordinates, flipped by hand.
        const QRect outer = widget()->frameGeometry();
        EXPECT_EQ(outer.x(), p.x() + static_cast<int>(f.x));
        EXPECT_EQ(outer.y(), p.y() + p.height() - static_cast<int>(f.y + f.height));
        EXPECT_EQ(outer.size(), QSize(static_cast<int>(f.width), static_cast<int>(f.height)));
        // The content area lies inside the frame by the decorations, tab bar and insets.
        const Rect area = window->contentAreaScreenRect();
        const QRect client = widget()->geometry();
        EXPECT_EQ(area.x, f.x + (client.x() - outer.x()) + 10);
        EXPECT_EQ(area.y, f.y + (outer.bottom() - client.bottom()) + 10);
        EXPECT_EQ(area.width, client.width() - 20);
    }
}

TEST_F(WindowGeometry, ScreenIsTheWindowsScreenInAppKitSpace) {
    showAndWait();
    window->setFrame({100, 200, 1000, 700}, true);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return widget()->screen() == QGuiApplication::primaryScreen(); }));
    const auto s = window->screen();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->frame, (Rect{0, 0, static_cast<double>(primary().width()),
                              static_cast<double>(primary().height())}));
}

TEST(WindowConstraint, KeepsTheTopBelowTheVisibleFrame) {
    // A 1920 x 1080 screen with a 25-point menu bar and a 70-point dock at the bottom.
    const Screen screen{{0, 0, 1920, 1080}, {0, 70, 1920, 985}};
    const struct {
        Rect proposed;
        Rect constrained;
    } cases[] = {
        {{100, 200, 900, 620}, {100, 200, 900, 620}},     // inside: unchanged
        {{100, 600, 900, 620}, {100, 435, 900, 620}},     // top under the menu bar: moved down
        {{0, 0, 1920, 1080}, {0, 70, 1920, 985}},         // the whole screen: cut to visible
        {{-50, -400, 900, 620}, {-50, -400, 900, 620}},   // low or sideways: left alone
        {{3000, 2000, 900, 620}, {3000, 435, 900, 620}},  // x is never touched
    };
    for (const auto& c : cases)
        EXPECT_EQ(constrainFrameToScreen(c.proposed, screen), c.constrained)
            << describe(c.proposed);
}

TEST_F(WindowGeometry, SetFrameIsConstrainedUnlessTheControllerAcceptsAnyFrame) {
    showAndWait();
    const double h = primary().height();
    const Rect high{100, h - 300, 800, 500};  // top edge 200 above the screen's top
    const struct {
        bool unconstrained;
        Rect expected;
    } cases[] = {
        {false, {100, h - 500, 800, 500}},
        {true, high},
    };
    for (const auto& c : cases) {
        window->setFrame({100, 100, 800, 500}, true);
        HostWindowEvents events = recordingEvents();
        events.acceptsUnconstrainedFrame = [&] { return c.unconstrained; };
        window->setEvents(events);
        window->setFrame(high, true);
        EXPECT_EQ(window->frame(), c.expected) << c.unconstrained;
    }
}

TEST_F(WindowGeometry, HooksAnswerFrameAndOrdering) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ordered;
    std::optional<Rect> hookFrame = Rect{10, 20, 300, 400};  // AX space
    std::vector<std::uint32_t> asked;
    QtZezazizerWindowHooks hooks;
    hooks.frameOfWindow = [&](std::uint32_t id) {
        asked.push_back(id);
        return hookFrame;
    };
    hooks.orderWindowBelow = [&](std::uint32_t ours, std::uint32_t other) {
        ordered.emplace_back(ours, other);
    };
    build(hooks);

    window->frame();
    window->orderBelow(77);
    EXPECT_TRUE(asked.empty()) << "no window id to ask about before the window exists";
    EXPECT_TRUE(ordered.empty());

    showAndWait();
    const std::uint32_t ours = window->windowNumber();
    EXPECT_EQ(window->frame(), (Rect{10, primary().height() - 420.0, 300, 400}));
    EXPECT_EQ(asked.back(), ours);
    hookFrame.reset();  // the backend does not know the window: Qt's answer stands
    const QRect outer = widget()->frameGeometry();
    EXPECT_EQ(window->frame().width, outer.width());
    EXPECT_EQ(window->frame().x, outer.x() - primary().x());

    // Offscreen window ids are a counter, so a fixed number could be our own id.
    const std::uint32_t other = ours + 1;
    window->orderBelow(other);
    window->orderBelow(0);
    window->orderBelow(ours);
    ASSERT_EQ(ordered.size(), 1u);
    EXPECT_EQ(ordered[0], std::make_pair(ours, other));
}

TEST_F(WindowGeometry, HidingTheChromeKeepsTheWindowInPlace) {
    showAndWait();
    const std::uint32_t number = window->windowNumber();
    const QRect client = widget()->geometry();
    for (bool hidden : {true, false, true}) {
        window->setChromeHidden(hidden);
        EXPECT_EQ(widget()->windowFlags().testFlag(Qt::FramelessWindowHint), hidden);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(widget()->geometry(), client);
        EXPECT_EQ(window->windowNumber(), number);
    }
}

}  // namespace
}  // namespace nestora
