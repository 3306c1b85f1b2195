// What the zezazizer window reports: clicks on its tab bar and content area, keys, window
// manager requests (maximize, full screen, close), moves, resizes and the end of a live resize.
#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QWindow>

#include "WindowFixture.h"
#include "views/ContentAreaView.h"
#include "views/SymbolButton.h"
#include "views/TabBarView.h"
#include "views/TabItemView.h"
#include "views/TextLabel.h"

namespace nestora {
namespace {

using uitest::drainPosted;
using uitest::waitUntil;
using uitest::WindowFixture;

class WindowEvents : public WindowFixture {
  protected:
    // A click through the window, so that Qt picks the widget under the point as it would for
    // a real click.
    void clickAt(QWidget* target, QPoint local) {
        QTest::mouseClick(widget()->windowHandle(), Qt::LeftButton, {},
                          target->mapTo(widget(), local));
    }
    void click(QWidget* target) { clickAt(target, target->rect().center()); }

    std::vector<TabPresentation> tabs(std::vector<std::string> titles) {
        std::vector<TabPresentation> out;
        for (auto& t : titles)
            out.push_back({std::move(t), std::nullopt});
        return out;
    }
};

TEST_F(WindowEvents, ClicksReachTheirCallbacks) {
    showAndForget();
    window->setTabs(tabs({"Editor", "Terminal", "Browser"}), 1);
    window->setExitButtonVisible(true, 22);
    window->layoutNow();
    drainPosted();
    TabBarView* bar = window->tabBar();
    ASSERT_EQ(bar->tabCount(), 3);
    EXPECT_EQ(bar->exitButton()->width(), 22);

    const struct {
        QWidget* target;
        std::string expected;
    } cases[] = {
        {bar->tabItem(0), "select 0"},         {bar->tabItem(2), "select 2"},
        {bar->releaseButton(1), "release 1"},  {bar->addButton(), "add"},
        {bar->exitButton(), "exitFullScreen"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.target, nullptr) << c.expected;
        log.clear();
        click(c.target);
        EXPECT_EQ(log, std::vector<std::string>{c.expected});
    }
}

TEST_F(WindowEvents, EmptyContentAreaAsksForThePicker) {
    showAndForget();
    ContentAreaView* area = window->contentArea();
    clickAt(area, {30, 40});
    EXPECT_EQ(log, std::vector<std::string>{"pick 30,40"});

    // A click on the invitation's text counts as a click on the area itself.
    log.clear();
    TextLabel* label = area->emptyLabel();
    ASSERT_TRUE(label->isVisible());
    click(label);
    const QPoint at = label->mapTo(area, label->rect().center());
    EXPECT_EQ(log, std::vector<std::string>{"pick " + std::to_string(at.x()) + "," +
                                            std::to_string(at.y())});

    // Holding windows: the invitation is gone and clicks do nothing.
    log.clear();
    window->setEmptyState(false);
    EXPECT_FALSE(label->isVisible());
    clickAt(area, {30, 40});
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowEvents, TabTitlesArePlainAndBounded) {
    showAndWait();
    const std::string longTitle(300, 'W');
    window->setTabs(tabs({"Tom & Jerry", longTitle, "<b>bold</b>"}), 2);
    window->layoutNow();
    QCoreApplication::processEvents();
    TabBarView* bar = window->tabBar();
    EXPECT_EQ(bar->tabItem(0)->titleLabel()->shownText(), QString("Tom & Jerry"));
    EXPECT_EQ(bar->tabItem(2)->titleLabel()->shownText(), QString("<b>bold</b>"));
    EXPECT_LE(bar->tabItem(1)->width(), TabBarView::maximumTabWidth);
    EXPECT_TRUE(bar->tabItem(1)->titleLabel()->shownText().endsWith(QChar(0x2026)))
        << "cut with an ellipsis";
    EXPECT_EQ(bar->selectedIndex(), 2);
    EXPECT_TRUE(bar->tabItem(2)->isSelected());
    EXPECT_GT(bar->tabItem(2)->titleLabel()->font().weight(),
              bar->tabItem(0)->titleLabel()->font().weight());

    window->setTabs(tabs({"Only"}), 5);  // a selection outside the list selects nothing
    EXPECT_EQ(bar->tabCount(), 1);
    EXPECT_EQ(bar->selectedIndex(), std::nullopt);
}

TEST_F(WindowEvents, CallbacksMayRebuildTheTabsTheyCameFrom) {
    showAndForget();
    // The clicked button is still running its click handler when the callback rebuilds the
    // tabs; it must stay alive until control is back in the event loop, then go away.
    QPointer<QWidget> clicked;
    bool aliveAfterRebuild = false;
    HostWindowEvents events = recordingEvents();
    events.onSelect = [&](int i) {
        record("select " + std::to_string(i));
        window->setTabs(tabs({"A", "B", "C", "D"}), i);
        aliveAfterRebuild = !clicked.isNull();
    };
    events.onRelease = [&](int i) {
        record("release " + std::to_string(i));
        window->setTabs(tabs({"A"}), 0);
    };
    window->setEvents(events);
    window->setTabs(tabs({"A", "B"}), 0);
    drainPosted();
    clicked = window->tabBar()->tabItem(1);
    click(clicked);
    EXPECT_TRUE(aliveAfterRebuild);
    drainPosted();
    EXPECT_TRUE(clicked.isNull()) << "the old items are deleted once the click is over";
    EXPECT_EQ(window->tabBar()->tabCount(), 4);
    EXPECT_EQ(window->tabBar()->selectedIndex(), 1);
    click(window->tabBar()->releaseButton(3));
    drainPosted();
    EXPECT_EQ(window->tabBar()->tabCount(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"select 1", "release 3"}));
}

TEST_F(WindowEvents, KeysAndFullScreenRequests) {
    showAndWait();
    const struct {
        Qt::Key key;
        std::string expected;
    } cases[] = {{Qt::Key_Escape, "cancel"}, {Qt::Key_F11, "toggleFullScreen"}};
    for (const auto& c : cases) {
        log.clear();
        QTest::keyClick(widget(), c.key);
        EXPECT_EQ(log, std::vector<std::string>{c.expected});
    }

    // The window manager's full screen is turned into the program's own mode.
    log.clear();
    widget()->setWindowState(Qt::WindowFullScreen);
    ASSERT_TRUE(waitUntil([&] { return logged("toggleFullScreen"); }));
    EXPECT_FALSE(widget()->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(count("toggleFullScreen"), 1);
}

TEST_F(WindowEvents, MaximizeZoomsToTheStandardFrameAndBack) {
    showAndWait();
    const Rect original{200, 150, 900, 650};
    window->setFrame(original, true);
    std::vector<Rect> defaults;
    const Rect standard{50, 40, 1400, 900};
    HostWindowEvents events = recordingEvents();
    events.standardFrame = [&](Rect proposed) {
        defaults.push_back(proposed);
        return standard;
    };
    window->setEvents(events);

    widget()->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(waitUntil([&] { return window->frame() == standard; }));
    EXPECT_FALSE(widget()->windowState() & Qt::WindowMaximized);
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0], window->screen()->visibleFrame);

    widget()->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(waitUntil([&] { return window->frame() == original; }));
    EXPECT_FALSE(widget()->windowState() & Qt::WindowMaximized);
}

TEST_F(WindowEvents, UserResizesAreLiveUntilTheyStop) {
    showAndForget();
    EXPECT_FALSE(window->inLiveResize());

    // Programmatic frames are not live resizes.
    const Rect f = window->frame();
    window->setFrame({f.x, f.y, f.width + 40, f.height + 30}, true);
    EXPECT_TRUE(logged("resize"));
    EXPECT_FALSE(window->inLiveResize());

    // Anything else is: here a resize that did not come from setFrame.
    log.clear();
    widget()->resize(widget()->width() + 50, widget()->height());
    widget()->resize(widget()->width() + 50, widget()->height());
    EXPECT_EQ(count("resize"), 2);
    EXPECT_TRUE(window->inLiveResize());
    EXPECT_FALSE(logged("endLiveResize"));
    ASSERT_TRUE(waitUntil([&] { return logged("endLiveResize"); }));
    EXPECT_FALSE(window->inLiveResize());
    EXPECT_EQ(count("endLiveResize"), 1) << "one end for a burst of resizes";

    log.clear();
    widget()->move(widget()->pos() + QPoint(30, 20));
    EXPECT_TRUE(waitUntil([&] { return logged("move"); }));
}

TEST_F(WindowEvents, OnlyTheUserClosingIsReported) {
    showAndWait();
    window->close();
    drainPosted();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(logged("close"));

    showAndWait();
    widget()->close();  // as the window manager's close button does
    ASSERT_TRUE(waitUntil([&] { return logged("close"); }));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowEvents, ReportsBecomingKeyAndAttachedSheets) {
    showAndWait();
    ASSERT_TRUE(waitUntil([&] { return logged("becomeKey"); }));
    EXPECT_TRUE(window->isKey());

    EXPECT_FALSE(window->hasAttachedSheet());
    QDialog sheet(widget());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_TRUE(window->hasAttachedSheet());
    sheet.hide();
    EXPECT_FALSE(window->hasAttachedSheet());

    QDialog modeless(widget());  // a child window that is not modal is no sheet
    modeless.show();
    EXPECT_FALSE(window->hasAttachedSheet());
}

}  // namespace
}  // namespace nestora
