// The tab bar: layout numbers, texts and tool tips, which callback each click reaches, the add
// hint and the nod as its state line reports them, reduced motion, and pictures of the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTextDocument>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/SystemLog.h"
#include "views/ContentAreaView.h"
#include "views/QtZezazizerWindow.h"
#include "views/SymbolButton.h"
#include "views/TabBarView.h"
#include "views/TabItemView.h"
#include "views/TextLabel.h"

namespace nestora {
namespace {

using uitest::drainPosted;
using uitest::waitUntil;

// Each logged message is kept as its own line, so state() can read exactly what one logTabBarState
// call wrote.
class RecordingLog : public SystemLog {
  public:
    void write(std::string_view message) override { lines.emplace_back(message); }
    std::vector<std::string> lines;
};

// Each title fills both of the entry's first two fields, and the icon is left empty.
std::vector<TabBarEntry> entries(const std::vector<QString>& titles) {
    std::vector<TabBarEntry> out;
    for (const QString& t : titles)
        out.push_back({t, t, QPixmap()});
    return out;
}

class TabBar : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test starts from a bar whose bundle reports version 1.4.2.
        build(BundleInfo(
            std::map<std::string, std::string>{{"CFBundleShortVersionString", "1.4.2"}}));
    }

    void build(BundleInfo bundle) {
        // The previous bar is destroyed first. Tests call build again partway through to swap the
        // bundle or the motion setting.
        bar.reset();
        TabBarEnvironment env;
        env.bundleInfo = std::move(bundle);
        // The lambda reads the fixture's flag on every call, so changing reduceMotion after build
        // reaches the bar.
        env.reduceMotion = [this] { return reduceMotion; };
        env.systemLog = &systemLog;
        bar = std::make_unique<TabBarView>(std::move(env));
        // The layout numbers in the tests below assume this 900-pixel width.
        bar->resize(900, TabBarView::barHeight);
        bar->onSelect = [this](int i) { record("select " + std::to_string(i)); };
        bar->onRelease = [this](int i) { record("release " + std::to_string(i)); };
        // The anchor tells whether the add button itself raised the call or some other widget did.
        bar->onAdd = [this](QWidget* anchor) {
            record(anchor == bar->addButton() ? "add from button" : "add from elsewhere");
        };
        bar->onExitFullScreen = [this] { record("exitFullScreen"); };
        bar->onHelp = [this] { record("help"); };
    }

    void show() {
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }

    // The recorded lines are cleared first, so the result is the single line this call logged, or
    // a marker if it logged zero or several.
    std::string state() {
        systemLog.lines.clear();
        bar->logTabBarState();
        return systemLog.lines.size() == 1 ? systemLog.lines[0] : "(no single line)";
    }
    // Booleans print as 0 or 1 for empty and reduceMotion, but nod prints as on or off. Example:
    // (true, 120, true, false) gives "NESTORA [tabbar] empty=1 hintWidth=120 nod=on
    // reduceMotion=0".
    std::string stateLine(bool empty, int hintWidth, bool nod, bool reduce) {
        return "NESTORA [tabbar] empty=" + std::to_string(empty) +
               " hintWidth=" + std::to_string(hintWidth) + " nod=" + (nod ? "on" : "off") +
               " reduceMotion=" + std::to_string(reduce);
    }
    int hintNatural() const { return bar->addHint()->naturalWidth(); }

    // The click goes to the bar's window at the target's centre, mapped into bar coordinates, so
    // the bar's own hit testing picks the receiver.
    void click(QWidget* target) {
        QTest::mouseClick(bar->windowHandle(), Qt::LeftButton, {},
                          target->mapTo(bar.get(), target->rect().center()));
    }
    // Moving through the window handle makes the widgets under the pointer see enter and leave
    // events, which drive hover.
    void moveTo(QPoint p) { QTest::mouseMove(bar->windowHandle(), p); }
    void record(std::string line) { log.push_back(std::move(line)); }

    bool reduceMotion = false;
    RecordingLog systemLog;
    std::unique_ptr<TabBarView> bar;
    std::vector<std::string> log;
};

TEST_F(TabBar, LayoutNumbers) {
    show();
    const int badgeWidth = bar->versionBadge()->sizeHint().width();
    // The badge ends 10 pixels from the right edge, and help sits 4 to its left and is 18 wide.
    // With a 40-pixel badge, badgeX is 850 and helpX is 828.
    const int badgeX = 900 - 10 - badgeWidth;
    const int helpX = badgeX - 4 - 18;
    // right() is x plus width minus 1, hence the extra 1.
    EXPECT_EQ(bar->versionBadge()->geometry().right(), 900 - 10 - 1);
    EXPECT_EQ(bar->helpButton()->geometry(), QRect(helpX, 10, 18, 18));
    // With no tabs, the add button sits at the run's start of 8 plus its gap of 6: a 22 square, 8
    // pixels from the top.
    EXPECT_EQ(bar->addButton()->geometry(), QRect(8 + 6, 8, 22, 22)) << "empty tab run";
    // The hint starts 5 pixels after the add button's right edge: 14 + 22 + 5 = 41.
    EXPECT_EQ(bar->addHint()->x(), 14 + 22 + 5);
    EXPECT_EQ(bar->addHint()->width(), hintNatural());
    EXPECT_FALSE(bar->exitButton()->isVisible());
    // Hidden, the exit button also takes no width.
    EXPECT_EQ(bar->exitButton()->width(), 0);

    // The second argument is the width to give the button. It sits 6 pixels left of help, so at
    // helpX - 28.
    bar->setExitButtonVisible(true, 22);
    EXPECT_TRUE(bar->exitButton()->isVisible());
    EXPECT_EQ(bar->exitButton()->geometry(), QRect(helpX - 6 - 22, 8, 22, 22));
    bar->setExitButtonVisible(false, 0);
    EXPECT_FALSE(bar->exitButton()->isVisible());
    EXPECT_EQ(bar->exitButton()->width(), 0);

    // The third title, 300 W characters, is far wider than the 220 cap.
    bar->setTabs(entries({"Editor", "Terminal", QString(300, QChar('W'))}), 0);
    int x = 8;
    for (int i = 0; i < 3; ++i) {
        const QRect g = bar->tabItem(i)->geometry();
        EXPECT_EQ(g.x(), x) << i;
        EXPECT_EQ(g.y(), (38 - g.height()) / 2) << i;
        EXPECT_EQ(g.width(), bar->tabItem(i)->naturalWidth()) << i;
        EXPECT_LE(g.width(), 220) << i;
        // Each tab starts 4 pixels after the previous right edge: a tab at 8 that is 60 wide ends
        // at 67, so the next starts at 72.
        x = g.right() + 1 + 4;
    }
    // The long tab is cut to 220, and its naturalWidth reports that capped value.
    EXPECT_EQ(bar->tabItem(2)->width(), 220);
    // The add button follows the last tab after a gap of 6.
    EXPECT_EQ(bar->addButton()->x(), bar->tabItem(2)->geometry().right() + 1 + 6);
}

TEST_F(TabBar, CrowdedTabsGiveWayWidestFirstAndKeepTheButtonsReachable) {
    // At 700 wide, five 60-character tabs plus the open hint do not fit at their natural widths.
    bar->resize(700, 38);
    std::vector<QString> titles(5, QString(60, QChar('M')));
    titles[1] = "ab";
    bar->setTabs(entries(titles), std::nullopt);
    bar->presentHoveredAdd();  // the open hint takes its room too
    const int shortNatural = bar->tabItem(1)->naturalWidth();
    // The widest tabs give way first: the short tab keeps its width, and the others shrink, but
    // not below it.
    EXPECT_EQ(bar->tabItem(1)->width(), shortNatural) << "a short tab keeps its width";
    for (int i : {0, 2, 3, 4}) {
        EXPECT_LT(bar->tabItem(i)->width(), 220) << i;
        EXPECT_GE(bar->tabItem(i)->width(), shortNatural) << i;
    }
    // The hint keeps its full natural width and ends at least 8 pixels before the help button.
    EXPECT_LE(bar->addHint()->geometry().right() + 8, bar->helpButton()->x());
    EXPECT_EQ(bar->addHint()->width(), hintNatural());

    // Far too many tabs: they share what room there is; the add button stays in the bar.
    bar->setTabs(entries(std::vector<QString>(40, "Window")), 0);
    // Even with 40 tabs, the add button ends before help and never starts left of its empty-bar
    // position.
    EXPECT_LE(bar->addButton()->geometry().right(), bar->helpButton()->x());
    EXPECT_GE(bar->addButton()->x(), 8 + 6);

    // The exit button, when shown, also bounds the hint.
    bar->setTabs(entries(titles), std::nullopt);
    // The hint is still open from presentHoveredAdd, so now the shown exit button must bound it.
    bar->setExitButtonVisible(true, 22);
    EXPECT_LE(bar->addHint()->geometry().right() + 8, bar->exitButton()->x());
}

TEST_F(TabBar, TextsAndToolTips) {
    EXPECT_EQ(bar->addHint()->text(), QString("Zezaziz a new app"));
    EXPECT_EQ(bar->addButton()->accessibleName(), QString("Zezaziz a running app"));
    EXPECT_EQ(bar->addButton()->symbol(), QString("plus.circle"));
    EXPECT_EQ(bar->exitButton()->accessibleName(), QString("Exit full screen"));
    EXPECT_EQ(bar->exitButton()->toolTip(),
              QString("Exit full screen — back to the Nestora window"));
    EXPECT_EQ(bar->helpButton()->accessibleName(), QString("Nestora Help"));
    EXPECT_EQ(bar->helpButton()->toolTip(),
              QString("Nestora Help — how it works, and where macOS draws the line"));
    // Help is drawn in the tertiary label colour.
    EXPECT_EQ(bar->helpButton()->tint(), style::SemanticColor::TertiaryLabel);

    const struct {
        BundleInfo bundle;
        QString text;
    } badges[] = {
        {BundleInfo(std::map<std::string, std::string>{{"CFBundleShortVersionString", "1.4.2"},
                                                       {"CFBundleVersion", "77"}}),
         "v1.4.2"},
        {BundleInfo(std::map<std::string, std::string>{{"CFBundleVersion", "77"}}), "v—"},
    };
    // Each case rebuilds the bar. The badge shows CFBundleShortVersionString after a v, ignores
    // CFBundleVersion, and shows "v—" when the short version is missing.
    for (const auto& b : badges) {
        build(b.bundle);
        EXPECT_EQ(bar->versionBadge()->label()->text(), b.text);
        EXPECT_EQ(bar->versionBadge()->toolTip(), "Nestora " + b.text);
        EXPECT_EQ(bar->versionBadge()->label()->font().pixelSize(), 10);
    }
}

TEST_F(TabBar, TitlesFallBackToTheApplicationAndSelectionMustBeInRange) {
    // An empty first field falls back to the second. A missing or empty second field shows "App",
    // and a non-empty first field joins "App" in the tool tip.
    const std::vector<TabBarEntry> tabs = {
        {"", QString("Finder"), {}},
        {"", std::nullopt, {}},
        {"report.pdf", std::nullopt, {}},
        {"", QString(""), {}},
    };
    // Only indices from 0 to tabCount - 1 are kept; 4, equal to the count, and -1 both become no
    // selection.
    const struct {
        std::optional<int> selected;
        std::optional<int> expected;
    } selections[] = {{1, 1}, {4, std::nullopt}, {-1, std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& s : selections) {
        bar->setTabs(tabs, s.selected);
        ASSERT_EQ(bar->tabCount(), 4);
        EXPECT_EQ(bar->selectedIndex(), s.expected);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bar->tabItem(i)->isSelected(), s.expected == i) << i;
    }
    EXPECT_EQ(bar->tabItem(0)->titleLabel()->text(), QString("Finder"));
    EXPECT_EQ(bar->tabItem(0)->toolTip(), QString("Finder"));
    EXPECT_EQ(bar->tabItem(1)->titleLabel()->text(), QString("App"));
    EXPECT_EQ(bar->tabItem(2)->toolTip(), QString("App — report.pdf"));
    EXPECT_EQ(bar->tabItem(3)->titleLabel()->text(), QString("App"));
}

TEST_F(TabBar, EachClickReachesOnlyItsCallback) {
    show();
    bar->setTabs(entries({"Editor", "Terminal", "Browser"}), 1);
    bar->setExitButtonVisible(true, 22);
    // Flushing posted events lets the layout from setTabs and the exit button settle before any
    // clicks land.
    drainPosted();
    // A click on tab 2's title label still selects tab 2, and the version badge has no callback,
    // so it expects no line.
    const struct {
        QWidget* target;
        std::string expected;
    } cases[] = {
        {bar->tabItem(0), "select 0"},         {bar->tabItem(2)->titleLabel(), "select 2"},
        {bar->releaseButton(1), "release 1"},  {bar->releaseButton(2), "release 2"},
        {bar->addButton(), "add from button"}, {bar->exitButton(), "exitFullScreen"},
        {bar->helpButton(), "help"},           {bar->versionBadge(), ""},
    };
    for (const auto& c : cases) {
        log.clear();
        click(c.target);
        // An empty expectation means the click must reach no callback at all.
        const std::vector<std::string> expected =
            c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
        EXPECT_EQ(log, expected) << c.expected;
    }

    // Unset callbacks make the clicks do nothing, and the bar keeps working.
    bar->onSelect = nullptr;
    bar->onRelease = nullptr;
    bar->onAdd = nullptr;
    // With three callbacks cleared, their clicks record nothing, and help still fires afterwards.
    log.clear();
    click(bar->tabItem(0));
    click(bar->releaseButton(0));
    click(bar->addButton());
    click(bar->helpButton());
    EXPECT_EQ(log, std::vector<std::string>{"help"});
}

TEST_F(TabBar, NodNumbersFollowTheirKeyframes) {
    const struct {
        // The lift peaks at 2.5 at 0.08, is back to 0 at 0.16, dips to -1 at 0.22 and rests from
        // 0.3 on. Between keyframes it is linear: 0.04 lies halfway to the peak, giving 1.25.
        double progress, lift;
    } cases[] = {{0, 0},     {0.04, 1.25}, {0.08, 2.5}, {0.12, 1.25}, {0.16, 0},
                 {0.22, -1}, {0.26, -0.5}, {0.3, 0},    {0.65, 0},    {1, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(TabBarView::nodLift(c.progress), c.lift, 1e-9) << c.progress;
}

TEST_F(TabBar, HintAndNodFollowTheTabsAndThePointer) {
    // A new bar, not yet shown: hint open at once, nod on.
    const int natural = hintNatural();
    ASSERT_GT(natural, 0);
    EXPECT_EQ(state(), stateLine(true, natural, true, false));
    EXPECT_FALSE(bar->isHintAnimating());
    EXPECT_EQ(bar->addHint()->width(), natural);
    EXPECT_EQ(bar->addHint()->opacity(), 1.0);

    // Once shown, the nod runs. The wait allows 8 seconds for the lift to pass 2, near the 2.5
    // peak.
    show();
    // The nod moves the add button's symbol while the bar is empty.
    ASSERT_TRUE(waitUntil([&] { return bar->addButton()->symbolLift() > 2.0; }, 8000));

    // One tab: hint closes (animated), nod stops and the symbol is back at rest.
    bar->setTabs(entries({"Editor"}), 0);
    // hintWidth reports the target width, 0, even while the closing animation still runs.
    EXPECT_EQ(state(), stateLine(false, 0, false, false));
    EXPECT_TRUE(bar->isHintAnimating());
    // Stopping the nod puts the symbol back at rest at once, not at the end of a cycle.
    EXPECT_EQ(bar->addButton()->symbolLift(), 0.0);
    ASSERT_TRUE(waitUntil([&] { return !bar->isHintAnimating(); }));
    EXPECT_EQ(bar->addHint()->width(), 0);
    EXPECT_EQ(bar->addHint()->opacity(), 0.0);

    // The pointer over the add button opens the hint; leaving closes it.
    moveTo(bar->addButton()->geometry().center());
    ASSERT_TRUE(bar->isHoveringAdd());
    // Hovering sets the reported width to natural at once, before the opening animation ends.
    EXPECT_EQ(state(), stateLine(false, natural, false, false));
    EXPECT_TRUE(bar->isHintAnimating());
    ASSERT_TRUE(waitUntil([&] { return !bar->isHintAnimating(); }));
    EXPECT_EQ(bar->addHint()->width(), natural);
    EXPECT_EQ(bar->addHint()->opacity(), 1.0);
    // A point away from the add button ends the hover, and the reported width drops to 0.
    moveTo(QPoint(600, 19));
    EXPECT_FALSE(bar->isHoveringAdd());
    EXPECT_EQ(state(), stateLine(false, 0, false, false));

    // Clicking the add button closes the hint and calls onAdd.
    moveTo(bar->addButton()->geometry().center());
    log.clear();
    // The pointer stays over the button, yet the click clears hover and closes the hint.
    click(bar->addButton());
    EXPECT_EQ(log, std::vector<std::string>{"add from button"});
    EXPECT_FALSE(bar->isHoveringAdd());
    EXPECT_EQ(state(), stateLine(false, 0, false, false));

    // Back to empty: the hint opens with animation and the nod restarts.
    bar->setTabs({}, std::nullopt);
    // Returning to empty restarts the nod and opens the hint with animation, unlike a fresh
    // unshown bar.
    EXPECT_EQ(state(), stateLine(true, natural, true, false));
    EXPECT_TRUE(bar->isHintAnimating());
    ASSERT_TRUE(waitUntil([&] { return !bar->isHintAnimating(); }));
    EXPECT_EQ(bar->addHint()->width(), natural);
}

TEST_F(TabBar, ReducedMotionKeepsTheAddButtonStill) {
    // The flag is set before build, so the bar's first query already sees reduced motion.
    reduceMotion = true;
    build(BundleInfo());
    EXPECT_EQ(state(), stateLine(true, hintNatural(), false, true));
    show();
    EXPECT_FALSE(bar->isNodding());
    EXPECT_EQ(bar->addButton()->symbolLift(), 0.0);

    // The setting is read each time: switched off, the next empty bar nods.
    reduceMotion = false;
    // One tab and then none again re-enters the empty state, which rereads the setting and turns
    // the nod back on.
    bar->setTabs(entries({"A"}), 0);
    bar->setTabs({}, std::nullopt);
    EXPECT_EQ(state(), stateLine(true, hintNatural(), true, false));
    reduceMotion = true;
    // Setting an empty list on a bar that is already empty still rereads the setting, and the nod
    // stops.
    bar->setTabs({}, std::nullopt);
    EXPECT_FALSE(bar->isNodding());
}

TEST_F(TabBar, PresentingTheHoveredAddOpensTheHintAtOnce) {
    show();
    bar->setTabs(entries({"Editor"}), 0);
    ASSERT_TRUE(waitUntil([&] { return !bar->isHintAnimating(); }));
    // Presenting the hovered add skips the animation: the hint is at full width and opacity right
    // away.
    bar->presentHoveredAdd();
    EXPECT_FALSE(bar->isHintAnimating());
    EXPECT_EQ(bar->addHint()->width(), hintNatural());
    EXPECT_EQ(bar->addHint()->opacity(), 1.0);
    EXPECT_EQ(state(), stateLine(false, hintNatural(), false, false));
}

TEST_F(TabBar, WithoutALogTheStateLineGoesNowhere) {
    // This bar has neither a log nor a reduced-motion query.
    TabBarView quiet(TabBarEnvironment{BundleInfo(), nullptr, nullptr});
    quiet.logTabBarState();
    // Without a query, motion counts as on, so the empty bar nods. Logging without a log writes
    // nothing, so the fixture's log stays empty.
    EXPECT_TRUE(quiet.isNodding()) << "no reduced-motion query means motion on";
    EXPECT_TRUE(systemLog.lines.empty());
}

// Pictures of the window for a person to look at: empty, and with three tabs.
TEST(ZezazizerWindowPictures, EmptyAndWithThreeTabs) {
    QtZezazizerWindowContext context;
    context.bundleInfo =
        BundleInfo(std::map<std::string, std::string>{{"CFBundleShortVersionString", "1.0"}});
    QtZezazizerWindow window({}, std::move(context));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.widget()));
    // The pictures are saved next to the test binary.
    const QDir dir(QCoreApplication::applicationDirPath());

    const QImage empty = window.widget()->grab().toImage();
    EXPECT_TRUE(empty.save(dir.filePath("zezazizer-empty.png")));

    // Icons as the workspace hands them over: plain ARGB squares.
    const auto icon = [](std::uint32_t argb) {
        Image image;
        // Each icon is a 32 by 32 square of one ARGB colour.
        image.width = image.height = 32;
        image.argb.assign(32 * 32, argb);
        return image;
    };
    window.setTabs({{"notes.txt — Editor", icon(0xff3b82f6)},
                    {"Terminal", icon(0xff22c55e)},
                    {"The Quick Brown Fox Jumps Over The Lazy Dog — Browser", icon(0xfff97316)}},
                   1);
    window.setEmptyState(false);
    drainPosted();
    // The picture waits until the hint has finished animating, so the grab shows the settled
    // layout.
    ASSERT_TRUE(waitUntil([&] { return !window.tabBar()->isHintAnimating(); }));
    const QImage tabs = window.widget()->grab().toImage();
    EXPECT_TRUE(tabs.save(dir.filePath("zezazizer-tabs.png")));

    // grab works in device pixels, so the image is the logical size times the device pixel ratio.
    EXPECT_EQ(empty.size(), window.widget()->size() * window.widget()->devicePixelRatioF());
    EXPECT_NE(empty, tabs);
    // The first tab's icon is drawn from the image it was given.
    TabItemView* first = window.tabBar()->tabItem(0);
    ASSERT_NE(first, nullptr);
    const QPoint iconCentre =
        first->iconView()->mapTo(window.widget(), first->iconView()->rect().center());
    // The pixel at the icon's centre must be exactly the first icon's colour, 0xff3b82f6.
    EXPECT_EQ(tabs.pixelColor(iconCentre), QColor(0x3b, 0x82, 0xf6));
}

}  // namespace
}  // namespace nestora
