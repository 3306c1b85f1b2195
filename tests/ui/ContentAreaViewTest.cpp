// The content area: the empty state's texts and layout, clicks anywhere on it (its labels too)
// asking for the picker, clicks passing on once windows are held, and the dashed outline.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "views/ContentAreaView.h"
#include "views/Style.h"
#include "views/TextLabel.h"

namespace nestora {
namespace {

// A window that records the presses that reach it, with the content area inside.
class Host : public QWidget {
  public:
    // The area sits at (10, 38) inside a 620 x 448 host, so area and host coordinates differ, and
    // a press the area ignores goes on to the host.
    Host() {
        area = new ContentAreaView(this);
        area->setGeometry(10, 38, 600, 400);
        // Records the point each pick request carries, which the tests compare with the click
        // position in area coordinates.
        area->onPickWindow = [this](Point p) { picks.push_back(p); };
        resize(620, 448);
    }
    ContentAreaView* area = nullptr;
    std::vector<Point> picks;
    int pressesReachingHost = 0;

  protected:
    // Counts the presses the area left unaccepted, since Qt passes an ignored mouse press on to
    // the parent widget.
    void mousePressEvent(QMouseEvent*) override { ++pressesReachingHost; }
};

class ContentArea : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<Host>();
        host->show();
        // Synthetic clicks need a mapped window, so the test stops here if the host never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void clickAt(QPoint inArea, Qt::MouseButton button = Qt::LeftButton) {
        // Maps the area point into host coordinates and clicks the host's window, so Qt's normal
        // hit-testing decides which widget gets the press.
        QTest::mouseClick(host->windowHandle(), button, {}, host->area->mapTo(host.get(), inArea));
    }
    // The centre of a child widget in area coordinates, used to click right on a label.
    QPoint centreOf(QWidget* w) { return w->mapTo(host->area, w->rect().center()); }

    std::unique_ptr<Host> host;
};

TEST_F(ContentArea, EmptyStateTexts) {
    ContentAreaView* area = host->area;
    EXPECT_TRUE(area->showsEmptyState());
    EXPECT_EQ(area->emptyLabel()->text(), QString("Click here to zezaziz a window"));
    EXPECT_EQ(area->emptyHint()->text(),
              QString("Every open window is offered, on every desktop. The ? above, or ⌘?, "
                      "opens a short guide."));
    // Expected pixel size and weight of the invitation and of the hint. Both use the tertiary
    // label colour.
    const struct {
        TextLabel* label;
        int size;
        QFont::Weight weight;
    } fonts[] = {{area->emptyLabel(), 16, QFont::Medium}, {area->emptyHint(), 12, QFont::Normal}};
    for (const auto& f : fonts) {
        EXPECT_EQ(f.label->font().pixelSize(), f.size);
        EXPECT_EQ(f.label->font().weight(), f.weight);
        EXPECT_EQ(f.label->colour(), style::SemanticColor::TertiaryLabel);
    }
}

TEST_F(ContentArea, LabelsAreCentredAndTheHintGivesWayFirst) {
    ContentAreaView* area = host->area;
    TextLabel* label = area->emptyLabel();
    TextLabel* hint = area->emptyHint();
    // Margins left and right of a label, in the area.
    const auto unevenness = [&](QWidget* w) {
        // The label's left margin, compared with its right one. Example: a 100-wide label at x 250
        // in a 600-wide area has margins of 250 and 250, giving 0.
        const int left = w->mapTo(area, QPoint(0, 0)).x();
        return std::abs(left - (area->width() - (left + w->width())));
    };
    // Wide: both whole, centred, 6 apart, the pair centred vertically.
    EXPECT_EQ(hint->shownText(), hint->text());
    EXPECT_LE(unevenness(label), 1);
    EXPECT_LE(unevenness(hint), 1);
    const int top = label->mapTo(area, QPoint(0, 0)).y();
    const int bottom = hint->mapTo(area, QPoint(0, hint->height())).y();
    EXPECT_EQ(hint->mapTo(area, QPoint(0, 0)).y() - (top + label->height()), 6);
    // top + bottom equals the area height when the space above the label matches the space below
    // the hint.
    EXPECT_NEAR(top + bottom, area->height(), 1);

    // Narrower than the hint plus 48: the hint is cut at its end and keeps 24 from each side.
    const int width = hint->naturalWidth() + 48 - 60;
    ASSERT_GT(width - 48, label->naturalWidth()) << "the invitation itself still fits";
    area->resize(width, 400);
    EXPECT_EQ(label->text(), label->shownText());
    // An elided hint ends in U+2026, the horizontal ellipsis.
    EXPECT_TRUE(hint->shownText().endsWith(QChar(0x2026))) << hint->shownText().toStdString();
    EXPECT_GE(hint->mapTo(area, QPoint(0, 0)).x(), 24);
    EXPECT_LE(hint->mapTo(area, QPoint(hint->width(), 0)).x(), width - 24);
}

TEST_F(ContentArea, ClicksOnTheEmptyStateAskForThePicker) {
    ContentAreaView* area = host->area;
    // Places that must all ask for the picker: the labels must not swallow the click, and (2, 2)
    // lies inside the 16 inset, outside the outline.
    const struct {
        const char* what;
        QPoint at;
    } cases[] = {
        {"background", QPoint(30, 40)},
        {"invitation", centreOf(area->emptyLabel())},
        {"hint", centreOf(area->emptyHint())},
        {"corner outside the outline", QPoint(2, 2)},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the size check counts only the pick from this click.
        host->picks.clear();
        clickAt(c.at);
        ASSERT_EQ(host->picks.size(), 1u) << c.what;
        // The point handed on is in area coordinates, the same as the click.
        EXPECT_EQ(host->picks[0], (Point{double(c.at.x()), double(c.at.y())})) << c.what;
    }
    // The area accepted every primary press, so none reached the host.
    EXPECT_EQ(host->pressesReachingHost, 0);

    host->picks.clear();
    clickAt(QPoint(30, 40), Qt::RightButton);
    EXPECT_TRUE(host->picks.empty()) << "only the primary button";
}

TEST_F(ContentArea, HoldingWindowsTheAreaLetsClicksPass) {
    ContentAreaView* area = host->area;
    // Holding windows hides the empty stack, and the area no longer accepts presses.
    area->setEmptyState(false);
    EXPECT_FALSE(area->showsEmptyState());
    EXPECT_FALSE(area->emptyStack()->isVisible());
    for (QPoint at : {QPoint(30, 40), QPoint(300, 200)})
        clickAt(at);
    EXPECT_TRUE(host->picks.empty());
    // Both presses went on to the host, one for each click.
    EXPECT_EQ(host->pressesReachingHost, 2);

    // Going back to the empty state brings back both the labels and the pick on click.
    area->setEmptyState(true);
    EXPECT_TRUE(area->emptyStack()->isVisible());
    clickAt(QPoint(300, 200));
    EXPECT_EQ(host->picks.size(), 1u);

    area->onPickWindow = nullptr;  // unset: the click is ignored
    clickAt(QPoint(300, 200));
    EXPECT_EQ(host->picks.size(), 1u);
}

TEST_F(ContentArea, TheOutlineIsDashedAndOnlyWhileEmpty) {
    // White background and black text, so any pixel that is not white in the sampled column is ink
    // from the outline.
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    host->setPalette(palette);
    host->setAutoFillBackground(true);
    ContentAreaView* area = host->area;
    // Along the left side of the outline (inset 16, line 2 wide), away from the labels.
    const auto inkedAlongLeftSide = [&] {
        const QImage image = area->grab().toImage();
        int inked = 0;
        // Skips 40 rows at the top and at the bottom, which keeps the sample off the rounded
        // corners.
        for (int y = 40; y < area->height() - 40; ++y)
            inked += image.pixelColor(16, y) != QColor(Qt::white) ? 1 : 0;
        return inked;
    };
    // A 6-on, 4-off dash inks about 60 percent of the column. For the 400-high area the span is
    // 320, about 192 pixels are inked, and the test accepts anything between 160 and 240.
    const int span = area->height() - 80;
    const int inked = inkedAlongLeftSide();
    EXPECT_GT(inked, span / 2) << "6 on";
    EXPECT_LT(inked, span * 3 / 4) << "4 off";
    // Column 8 lies in the inset outside the outline, so it stays white.
    EXPECT_EQ(area->grab().toImage().pixelColor(8, 200), QColor(Qt::white)) << "outside";

    area->setEmptyState(false);
    // Outside the empty state no outline is drawn at all.
    EXPECT_EQ(inkedAlongLeftSide(), 0);
}

}  // namespace
}  // namespace nestora
