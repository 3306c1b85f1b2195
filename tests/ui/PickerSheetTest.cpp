// The picker sheet on the offscreen platform: its layout numbers, its texts per kind of entry,
// and the ways it ends (a click hands over exactly one entry; Cancel and Escape hand over none).
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include "UiTestSupport.h"
#include "picker/qt/PickerTileView.h"
#include "picker/qt/QtPickerPresenter.h"
#include "picker/qt/WindowPickerSheet.h"
#include "platform/sim/SimDesktop.h"

namespace nestora {
namespace {

// Each test gets a fresh simulated desktop with one app named "Editor", plus a shown 900 by 700
// parent for sheets to attach to. events collects "pick <title>" and "end" in the order the sheet
// reports them.
class PickerSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        parent.resize(900, 700);
        parent.show();
        editor = &sim.addApp({.name = "Editor"});
    }

    // Adds n real windows to the simulated Editor app and builds one entry per window, titled "Doc
    // 0", "Doc 1" and so on, so that a recorded pick can be traced back to its tile by title.
    std::vector<PickerEntry> windows(int n) {
        std::vector<PickerEntry> out;
        for (int i = 0; i < n; ++i) {
            AXElement w = sim.addWindow(*editor, {.title = "Doc " + std::to_string(i)});
            out.push_back({editor->ref(), w, std::nullopt, 1, "Doc " + std::to_string(i)});
        }
        return out;
    }

    // A sheet shown on the parent that records how it ended.
    std::unique_ptr<WindowPickerSheet> open(std::vector<PickerEntry> entries) {
        auto sheet = std::make_unique<WindowPickerSheet>(
            std::move(entries),
            [this](const PickerEntry& e) { events.push_back("pick " + e.windowTitle); }, platform,
            &parent);
        sheet->onEnd = [this] { events.push_back("end"); };
        sheet->begin();
        // Activating the layout settles every child geometry at once, so the size and position
        // checks that follow do not wait on a turn of the event loop.
        sheet->layout()->activate();
        return sheet;
    }

    SimDesktop sim;
    // Built from sim, which is declared above it and so is already constructed; swapping the two
    // members would read a desktop not yet built.
    Platform platform = sim.platform();
    QWidget parent;
    SimApp* editor = nullptr;
    std::vector<std::string> events;
};

// Scroll heights follow a 152-pixel tile and a 164-pixel row pitch: one row is 152, two rows are
// 152 + 164 = 316, three rows are 152 + 2 × 164 = 480. Zero entries still keep one row's height,
// and 13 entries stay at three rows and scroll.
TEST_F(PickerSheet, GridOfFourColumnsAndAScrollAreaOfAtMostThreeRows) {
    const struct {
        int entries;
        int scrollHeight;
    } cases[] = {{0, 152}, {1, 152}, {4, 152}, {5, 316}, {8, 316}, {9, 480}, {12, 480}, {13, 480}};
    for (const auto& c : cases) {
        auto sheet = open(windows(c.entries));
        QScrollArea* scroll = sheet->scrollArea();
        EXPECT_EQ(scroll->height(), c.scrollHeight) << c.entries;
        // The four columns fill the visible width exactly, scrolling or not.
        EXPECT_EQ(scroll->viewport()->width(), 708) << c.entries;
        // 708 is three 180-pixel column steps plus one 168-pixel tile: 3 × 180 + 168.
        EXPECT_EQ(sheet->grid()->width(), 708) << c.entries;
        // Only a thirteenth entry pushes the content past three rows, so the scroll bar shows and
        // gets a nonzero range exactly when there are more than 12 entries.
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.entries > 12) << c.entries;
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.entries > 12) << c.entries;
        ASSERT_EQ(static_cast<int>(sheet->tiles().size()), c.entries);
        for (int i = 0; i < c.entries; ++i) {
            const PickerTileView* tile = sheet->tiles()[static_cast<std::size_t>(i)];
            EXPECT_EQ(tile->size(), QSize(168, 152));
            // Tile i sits at column i % 4 and row i / 4; for i = 5 that gives (180, 164).
            EXPECT_EQ(tile->pos(), QPoint((i % 4) * 180, (i / 4) * 164)) << c.entries << " " << i;
            EXPECT_EQ(tile->previewBox()->size(), QSize(144, 86));
        }
        EXPECT_EQ(sheet->width(),
                  748 + (c.entries > 12 ? scroll->verticalScrollBar()->width() : 0));
        EXPECT_EQ(sheet->heading()->geometry().topLeft(), QPoint(20, 20));
        // Each case ends its sheet before the next one opens on the same parent.
        sheet->cancel();
    }
}

TEST_F(PickerSheet, HeadingAndExplanationSayWhetherThereIsAnythingToPick) {
    auto none = open({});
    EXPECT_EQ(none->heading()->text(), "No windows available");
    EXPECT_EQ(none->explanation()->text(),
              QString::fromUtf8("Open a window in another app first \u2014 Nestora adopts windows "
                                "that already exist."));
    EXPECT_EQ(none->heading()->font().weight(), QFont::DemiBold);
    none->cancel();

    auto some = open(windows(1));
    EXPECT_EQ(some->heading()->text(), "Choose a window to zezaziz");
    EXPECT_EQ(some->explanation()->text(),
              "The window keeps running in its own app. Nestora just pins it inside the "
              "zezazizer.");
    // The heading, explanation and notice use plain text, so titles and messages are never read as
    // markup.
    for (QLabel* label : {some->heading(), some->explanation(), some->notice()})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(some->cancelButton()->text(), "Cancel");
}

TEST_F(PickerSheet, FooterSaysWhetherThumbnailsAreOn) {
    for (bool granted : {false, true}) {
        // Permission is set before the sheet opens, because the footer is chosen from it at that
        // point.
        sim.setScreenCaptureGranted(granted);
        auto sheet = open(windows(1));
        if (granted) {
            EXPECT_EQ(sheet->notice()->text(), "Showing live window previews.");
            EXPECT_EQ(sheet->enablePreviewsButton(), nullptr);
        } else {
            EXPECT_EQ(sheet->notice()->text(),
                      QString::fromUtf8("Showing app icons. Live previews need Screen Recording "
                                        "access, which lets Nestora read what's inside every "
                                        "window \u2014 your call, and never required."));
            ASSERT_NE(sheet->enablePreviewsButton(), nullptr);
            EXPECT_EQ(sheet->enablePreviewsButton()->text(),
                      QString::fromUtf8("Enable Previews\u2026"));
            EXPECT_TRUE(sheet->enablePreviewsButton()->isVisible());
        }
        sheet->cancel();
    }
}

TEST_F(PickerSheet, EnablePreviewsAsksExplainsAndLeavesTheSheetAsItIs) {
    auto sheet = open(windows(2));
    const QString before = sheet->notice()->text();
    QTest::mouseClick(sheet->enablePreviewsButton(), Qt::LeftButton);
    // The first click makes one capture request, stores the asked flag in defaults and shows one
    // explanatory alert, but opens no settings page. The sheet stays open with its notice
    // unchanged, and nothing is picked or ended.
    EXPECT_EQ(sim.calls("screenCaptureRequest"), 1);
    EXPECT_TRUE(sim.defaults().boolForKey("NestoraScreenRecordingAsked"));
    ASSERT_EQ(sim.alertsShown().size(), 1u);
    EXPECT_EQ(sim.alertsShown()[0].message, "Screen Recording access");
    EXPECT_TRUE(sim.openedURLs().empty());
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_EQ(sheet->notice()->text(), before);
    EXPECT_TRUE(events.empty());

    // Asked before and still refused: the settings page, then the same explanation.
    QTest::mouseClick(sheet->enablePreviewsButton(), Qt::LeftButton);
    // The flag is now set and access is still refused, so the second click opens one URL and shows
    // the alert again.
    EXPECT_EQ(sim.openedURLs().size(), 1u);
    EXPECT_EQ(sim.alertsShown().size(), 2u);
}

TEST_F(PickerSheet, TilesShowTheirEntryLiterally) {
    SimApp& nameless = sim.addApp({});
    AXElement w = sim.addWindow(*editor, {});
    const std::string markup = "Q&A <b>bold</b> %s %n";
    const GhostWindow ghost{9, {0, 0, 800, 600}, std::nullopt, false};
    // Four kinds of entry: a window whose title holds markup, an ampersand and format specifiers;
    // an untitled window; a ghost with a count of 3 and no live window; and an app with no name
    // and no window.
    auto sheet = open({{editor->ref(), w, std::nullopt, 1, markup},
                       {editor->ref(), w, std::nullopt, 1, ""},
                       {editor->ref(), std::nullopt, ghost, 3, ""},
                       {nameless.ref(), std::nullopt, std::nullopt, 1, ""}});
    // The markup title comes back verbatim. An empty title reads "Untitled window" in the detail,
    // while the tool tip ends at the dash. The nameless app is shown as "App".
    const struct {
        QString name;
        QString detail;
        QString toolTip;
    } expected[] = {
        {"Editor", QString::fromStdString(markup),
         QString::fromUtf8("Editor \u2014 ") + QString::fromStdString(markup)},
        {"Editor", "Untitled window", QString::fromUtf8("Editor \u2014 ")},
        {"Editor", "3 on other desktops",
         QString::fromUtf8("Editor has 3 windows on other desktops \u2014 pick this and Nestora "
                           "fetches one")},
        {"App", QString::fromUtf8("Show windows\u2026"),
         QString::fromUtf8("App is hidden \u2014 pick this to show its windows")},
    };
    ASSERT_EQ(sheet->tiles().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const PickerTileView* tile = sheet->tiles()[i];
        EXPECT_EQ(tile->nameLabel()->text(), expected[i].name) << i;
        EXPECT_EQ(tile->detailLabel()->text(), expected[i].detail) << i;
        EXPECT_EQ(tile->toolTip(), expected[i].toolTip) << i;
    }
    // Titles are cut in the middle so that their endings stay visible; app names are cut at the
    // end.
    EXPECT_EQ(sheet->tiles()[0]->detailLabel()->elideMode(), Qt::ElideMiddle);
    EXPECT_EQ(sheet->tiles()[0]->nameLabel()->elideMode(), Qt::ElideRight);
}

TEST_F(PickerSheet, LongTextsTruncateInsteadOfWideningTheTile) {
    AXElement w = sim.addWindow(*editor, {});
    const std::string longTitle(400, 'x');
    // A single entry whose title is 403 characters long and ends in END.
    auto sheet = open({{editor->ref(), w, std::nullopt, 1, longTitle + "END"}});
    const PickerTileView* tile = sheet->tiles()[0];
    EXPECT_EQ(tile->width(), 168);
    const QString shown = tile->detailLabel()->displayedText();
    EXPECT_LT(shown.size(), 100);
    EXPECT_TRUE(shown.endsWith("END"));  // cut in the middle
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST_F(PickerSheet, TheAppIconShowsUntilAThumbnailArrives) {
    Image icon{2, 2, {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u}};
    SimApp& painter = sim.addApp({.name = "Painter", .icon = icon});
    AXElement w = sim.addWindow(painter, {});
    auto sheet = open({{painter.ref(), w, std::nullopt, 1, "Canvas"}});
    // Without a thumbnail, the box draws the app icon scaled to 52 pixels. It is centred in the
    // 144 by 86 box: (144 − 52) / 2 = 46 and (86 − 52) / 2 = 17.
    const PreviewBox* box = sheet->tiles()[0]->previewBox();
    EXPECT_FALSE(box->showsThumbnail());
    EXPECT_EQ(box->image().pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(box->imageRect(), QRectF(46, 17, 52, 52));  // 52 x 52, centred
}

TEST_F(PickerSheet, HoverFollowsTheMouse) {
    auto sheet = open(windows(2));
    PickerTileView* tile = sheet->tiles()[1];
    EXPECT_FALSE(tile->hovering());
    // Enter and leave events are sent straight to the tile, so hovering is tested without a real
    // cursor.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tile, &enter);
    EXPECT_TRUE(tile->hovering());
    EXPECT_FALSE(sheet->tiles()[0]->hovering());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tile, &leave);
    EXPECT_FALSE(tile->hovering());
}

TEST_F(PickerSheet, OneClickEndsTheSheetAndHandsOverThatEntryOnce) {
    auto sheet = open(windows(6));
    // A right click hands nothing over; only the left button picks.
    QTest::mouseClick(sheet->tiles()[4], Qt::RightButton);
    EXPECT_TRUE(events.empty());
    QTest::mouseClick(sheet->tiles()[4], Qt::LeftButton);
    // The sheet reports its end before it hands over the pick.
    EXPECT_EQ(events, (std::vector<std::string>{"end", "pick Doc 4"}));
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_FALSE(sheet->isVisible());
    // Whatever reaches the ended sheet now hands nothing over.
    QTest::mouseClick(sheet->tiles()[1], Qt::LeftButton);
    sheet->pick(2);
    sheet->cancel();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(PickerSheet, CancelAndEscapeEndWithoutAPick) {
    // Three ways to end without picking: the Cancel button, the Escape key, and closing the widget
    // directly.
    const std::function<void(WindowPickerSheet&)> ways[] = {
        [](WindowPickerSheet& s) { QTest::mouseClick(s.cancelButton(), Qt::LeftButton); },
        [](WindowPickerSheet& s) { QTest::keyClick(&s, Qt::Key_Escape); },
        [](WindowPickerSheet& s) { s.close(); },
    };
    for (const auto& end : ways) {
        events.clear();
        auto sheet = open(windows(3));
        end(*sheet);
        EXPECT_EQ(events, std::vector<std::string>{"end"});
        EXPECT_FALSE(sheet->isOpen());
        // A second Escape on an ended sheet must not report another end.
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        EXPECT_EQ(events.size(), 1u);
    }
}

TEST_F(PickerSheet, ThePresenterOpensAWindowModalSheetThatMayBeLetGoOfFromItsOwnClick) {
    QtPickerPresenter presenter(platform, &parent);
    // Qualified, because the fixture class of the same name hides the library's PickerSheet inside
    // this anonymous namespace.
    std::shared_ptr<nestora::PickerSheet> handle;
    int picks = 0;
    handle = presenter.beginSheet(
        windows(2), [&](const PickerEntry&) { ++picks; },
        [&] { handle.reset(); });  // as the controller does
    auto* qt = dynamic_cast<QtPickerSheet*>(handle.get());
    ASSERT_NE(qt, nullptr);
    // A QPointer turns null once its widget is deleted, so the deferred deletion can be seen after
    // the handle is gone.
    QPointer<WindowPickerSheet> sheet = qt->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(handle->isOpen());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &parent);

    QTest::mouseClick(sheet->tiles()[1], Qt::LeftButton);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(handle, nullptr);
    // The sheet outlives the dropped handle until the event loop deletes it.
    EXPECT_TRUE(uitest::waitUntil([&] { return sheet.isNull(); }));
}

TEST_F(PickerSheet, LettingGoOfAnOpenSheetClosesItQuietly) {
    QtPickerPresenter presenter(platform, &parent);
    int ends = 0;
    auto handle = presenter.beginSheet(
        windows(1), [](const PickerEntry&) {}, [&] { ++ends; });
    QPointer<WindowPickerSheet> sheet = dynamic_cast<QtPickerSheet&>(*handle).sheet();
    // Closing through the handle reports the end exactly once.
    handle->close();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(handle->isOpen());
    handle.reset();
    EXPECT_TRUE(uitest::waitUntil([&] { return sheet.isNull(); }));
    // Releasing the handle afterwards deletes the sheet without a second end.
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace nestora
