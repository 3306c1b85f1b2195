// One tab: its tool tips, its size and parts, which callback a click reaches, and the background
// of each state.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "views/Style.h"
#include "views/SymbolButton.h"
#include "views/TabItemView.h"
#include "views/TextLabel.h"

namespace nestora {
namespace {

// What Qt shows for a tool tip: rich text rendered, plain text as it is.
QString shownToolTip(const QWidget* w) {
    const QString tip = w->toolTip();
    // Qt.mightBeRichText guesses whether the tip is HTML. When it is, QTextDocument renders it to
    // the text a reader sees, so a tip that escapes markup in a title still compares equal to the
    // literal title.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// A shown tab at its natural size (a widget lays out its parts once it is shown).
std::unique_ptr<TabItemView> makeItem(const QString& title, const QString& app, bool selected) {
    // A null pixmap and no parent make the tab a top-level window of its own, which makeItem then
    // sizes and shows.
    auto item = std::make_unique<TabItemView>(QPixmap(), title, app, selected, nullptr);
    // Sizing to the hint first means the geometry checks below see the tab's natural layout, not a
    // default window size.
    item->resize(item->sizeHint());
    item->show();
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(item.get()));
    return item;
}

// Each case checks both tool tips. When title and app are equal the tab tip is just the name, not
// "Terminal — Terminal". The last two cases put markup in the title or the app name, which must
// appear literally and not be rendered as bold or italic.
TEST(TabItemView, ToolTipsNameTheApplicationAndTheTitle) {
    const struct {
        QString title, app, tab, release;
    } cases[] = {
        {"Terminal", "Terminal", "Terminal", "Release this window — Terminal keeps running"},
        {"notes.txt", "TextEdit", "TextEdit — notes.txt",
         "Release this window — TextEdit keeps running"},
        {"<b>Tom & Jerry</b>", "Browser", "Browser — <b>Tom & Jerry</b>",
         "Release this window — Browser keeps running"},
        {"x", "<i>App</i>", "<i>App</i> — x", "Release this window — <i>App</i> keeps running"},
    };
    for (const auto& c : cases) {
        auto item = makeItem(c.title, c.app, false);
        EXPECT_EQ(shownToolTip(item.get()), c.tab);
        EXPECT_EQ(shownToolTip(item->releaseButton()), c.release);
        // The label must show the markup characters themselves, e.g. "<b>Tom & Jerry</b>" and not
        // a bold "Tom & Jerry".
        EXPECT_EQ(item->titleLabel()->shownText(), c.title) << "titles are shown as typed";
    }
}

TEST(TabItemView, PartsAndSizes) {
    auto item = makeItem("Mail", "Mail", true);
    auto* release = item->releaseButton();
    EXPECT_EQ(release->accessibleName(), QString("Release app from zezazizer"));
    EXPECT_EQ(release->symbol(), QString("arrow.up.forward"));
    EXPECT_EQ(release->tint(), style::SemanticColor::SecondaryLabel);

    // The height is the 16-point icon plus a 4-point margin above and below.
    EXPECT_EQ(item->height(), 24) << "4 + 16 + 4";
    // The icon sits 8 in from the left edge and 4 down, so it is vertically centred in the
    // 24-point height.
    EXPECT_EQ(item->iconView()->geometry(), QRect(8, 4, 16, 16));
    // The release button is pinned 6 from the right edge. For a 100-wide tab its x is 100 - 6 - 16
    // = 78.
    EXPECT_EQ(release->geometry(), QRect(item->width() - 6 - 16, 4, 16, 16));
    // The title starts after the left margin, the icon and a 5-point gap: 8 + 16 + 5 = 29.
    EXPECT_EQ(item->titleLabel()->x(), 8 + 16 + 5);
    // The natural width is the title's own natural width plus a fixed 56 for the parts around it.
    EXPECT_EQ(item->naturalWidth(), 56 + item->titleLabel()->naturalWidth());

    // Selected and plain titles differ in weight and colour; the size is 12.
    auto plain = makeItem("Mail", "Mail", false);
    // Only the selected tab's font is read whole. For the plain tab only the weight differs, since
    // both use the 12-pixel size.
    const QFont selectedFont = item->titleLabel()->font();
    EXPECT_EQ(selectedFont.pixelSize(), 12);
    EXPECT_EQ(selectedFont.weight(), QFont::DemiBold);
    EXPECT_EQ(plain->titleLabel()->font().weight(), QFont::Normal);
    EXPECT_EQ(item->titleLabel()->colour(), style::SemanticColor::Label);
    EXPECT_EQ(plain->titleLabel()->colour(), style::SemanticColor::SecondaryLabel);
}

TEST(TabItemView, LongTitlesAreCutAndTheTabStaysWithin220) {
    // Two hundred wide glyphs far exceed any cap, so both the natural width and the actual width
    // must clamp.
    auto item = makeItem(QString(200, QChar('W')), "Editor", false);
    EXPECT_EQ(item->naturalWidth(), TabItemView::maximumTabWidth);
    // A resize offering 400 still leaves the width at the cap, so the limit holds for imposed
    // sizes as well as for the size hint.
    item->resize(400, 24);  // even when offered more
    EXPECT_EQ(item->width(), TabItemView::maximumTabWidth);
    const QString shown = item->titleLabel()->shownText();
    // U+2026 is the single-character ellipsis, which shows the title was elided rather than
    // clipped.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Cutting must actually drop characters, not just append an ellipsis to the full string.
    EXPECT_LT(shown.size(), 200);
    // The release button stays whole at the right end.
    EXPECT_EQ(item->releaseButton()->geometry().right(), item->width() - 6 - 1);
}

TEST(TabItemView, ClicksReachOnlyTheirOwnCallback) {
    auto item = makeItem("Editor", "Editor", false);
    std::vector<std::string> log;
    // Each callback appends its name, so a click reaching both callbacks, or neither, shows up as
    // a log that is not exactly one entry.
    item->onSelect = [&] { log.push_back("select"); };
    item->onRelease = [&] { log.push_back("release"); };

    const struct {
        const char* what;
        QPoint at;
        std::string expected;
    } cases[] = {
        {"background", QPoint(3, 3), "select"},
        {"icon", item->iconView()->geometry().center(), "select"},
        {"title", item->titleLabel()->geometry().center(), "select"},
        {"release", item->releaseButton()->geometry().center(), "release"},
    };
    for (const auto& c : cases) {
        log.clear();
        // The tab is top-level, so widget coordinates equal window coordinates and the geometry
        // centres can be used as click points directly.
        QTest::mouseClick(item->windowHandle(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(log, std::vector<std::string>{c.expected}) << c.what;
    }
    log.clear();
    // Clicked at the same background point that selects with the left button.
    QTest::mouseClick(item->windowHandle(), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_TRUE(log.empty()) << "only the primary button selects";
}

TEST(TabItemView, BackgroundShowsSelectionOverHover) {
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(10, 100, 220));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    // The expected colours are built the way the view is expected to build them: the palette
    // highlight at 0.28 alpha for selection, and the label colour at 0.07 alpha for hover.
    const QColor accent = style::withAlpha(QColor(10, 100, 220), 0.28);
    const QColor wash = style::withAlpha(style::color(style::SemanticColor::Label, palette), 0.07);
    const struct {
        bool selected, hovering;
        // The four cases cover every combination of selected and hovering; selection takes
        // precedence whenever both hold.
        QColor expected;  // invalid: nothing painted
    } cases[] = {
        {true, false, accent},
        {true, true, accent},
        {false, true, wash},
        {false, false, QColor()},
    };
    for (const auto& c : cases) {
        // Not shown, so that only the events sent here move the hover state.
        auto item = std::make_unique<TabItemView>(QPixmap(), "A", "A", c.selected, nullptr);
        // The palette is set on each new tab so that its highlight and text colours are the ones
        // the expected values were built from.
        item->setPalette(palette);
        if (c.hovering) {
            // The local, window and screen positions are all (2, 2). sendEvent delivers
            // synchronously, so the hover flag is already updated when the next line reads it.
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(item.get(), &enter);
        }
        EXPECT_EQ(item->isHovering(), c.hovering);
        EXPECT_EQ(item->backgroundColor(), c.expected)
            << "selected=" << c.selected << " hovering=" << c.hovering;
        if (c.hovering) {
            // The leave event also checks that hovering clears, leaving no hover state behind.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(item.get(), &leave);
            EXPECT_FALSE(item->isHovering());
        }
    }
}

TEST(TabItemView, TheSelectedBackgroundIsPainted) {
    // Drawn on a known backdrop, a selected tab tints its inside and leaves its rounded corner.
    QWidget backdrop;
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
    backdrop.setPalette(palette);
    backdrop.setAutoFillBackground(true);
    backdrop.resize(100, 30);
    // Both tabs are children of the backdrop, which deletes them, so the raw new needs no matching
    // delete.
    auto* selected = new TabItemView(QPixmap(), "A", "A", true, &backdrop);
    auto* plain = new TabItemView(QPixmap(), "A", "A", false, &backdrop);
    selected->setGeometry(0, 0, 50, 24);
    plain->setGeometry(50, 0, 50, 24);
    // grab() renders the backdrop and its children into a pixmap without showing any window.
    const QImage image = backdrop.grab().toImage();
    // (0, 0) lies outside the selected tab's rounded corner, so only the white backdrop shows
    // there.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << "rounded corner";
    // Blending any partly opaque pure blue over white keeps blue at 255 but lowers red, so both
    // checks hold only if a tint was drawn.
    const QColor inside = image.pixelColor(4, 12);
    EXPECT_LT(inside.red(), 255);
    EXPECT_EQ(inside.blue(), 255);
    // x = 54 is 4 into the plain tab, which starts at 50, at the same height as the selected tab's
    // check.
    EXPECT_EQ(image.pixelColor(54, 12), QColor(Qt::white)) << "an unselected tab is clear";
}

}  // namespace
}  // namespace nestora
