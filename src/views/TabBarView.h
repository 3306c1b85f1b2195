// The strip across the top of the zezazizer window. Left to right: the tabs, the add button and
// its hint ("Zezaziz a new app"), free space, the exit-full-screen button (only in the
// zezazizer's full-screen mode), the help button and the version badge. It holds no model: the
// owner calls setTabs after every change of tabs or selection, and every item is rebuilt, so a
// tab is known by its position only.
//
// While the bar is empty the hint stays open and the add button nods (unless the user asked for
// reduced motion); with tabs, the hint slides open while the pointer is over the add button.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/BundleInfo.h"
#include "platform/SystemLog.h"

class QVariantAnimation;

namespace nestora {

class HoverButton;
class SymbolButton;
class TabItemView;
class TextLabel;

// What one tab shows.
struct TabBarEntry {
    QString windowTitle;             // may be empty: the application's name stands in
    std::optional<QString> appName;  // absent: "App"
    QPixmap icon;                    // may be null
};

// What the tab bar needs from outside.
struct TabBarEnvironment {
    BundleInfo bundleInfo = BundleInfo::fromBuild();
    // The user's reduced-motion setting, read each time the nod is started; unset = motion on.
    std::function<bool()> reduceMotion;
    // Where logTabBarState writes; unset = nowhere.
    SystemLog* systemLog = nullptr;
};

// The version text, "v1.2.3" ("v—" without a version), and its tool tip.
class VersionBadgeView : public QWidget {
  public:
    VersionBadgeView(const BundleInfo& bundleInfo, QWidget* parent);
    static QString versionString(const BundleInfo& bundleInfo);
    TextLabel* label() const { return label_; }
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    TextLabel* label_ = nullptr;
};

class TabBarView : public QWidget {
  public:
    static constexpr int barHeight = 38;
    static constexpr int maximumTabWidth = 220;
    static constexpr int hintAnimationMilliseconds = 150;
    static constexpr int nodCycleMilliseconds = 3200;

    explicit TabBarView(TabBarEnvironment environment = {}, QWidget* parent = nullptr);

    // Callbacks; an unset one makes its action do nothing.
    std::function<void(int)> onSelect;
    std::function<void(int)> onRelease;
    std::function<void(QWidget* addButton)> onAdd;
    std::function<void()> onExitFullScreen;
    std::function<void()> onHelp;

    void setTabs(const std::vector<TabBarEntry>& tabs, std::optional<int> selectedIndex);
    // The exit button's visibility and width (22 shown, 0 hidden, as the full-screen mode sets).
    void setExitButtonVisible(bool visible, double width);

    // The add button's hovered look, at once: hint open and opaque, bar laid out (used before a
    // snapshot of the window).
    void presentHoveredAdd();

    // The nod's lift in points at a point of its cycle (0 … 1, after easing): up 2.5, down 1,
    // and at rest from 30 % of the cycle on.
    static double nodLift(double progress);

    // "NESTORA [tabbar] empty=%d hintWidth=%.0f nod=%@ reduceMotion=%d" to the system log.
    void logTabBarState();

    // State, for the owner and for tests.
    bool isEmpty() const { return empty_; }
    bool isHoveringAdd() const { return hoveringAdd_; }
    // The hint's width as set (0 closed, its natural width open), ahead of any animation.
    int hintWidth() const { return hintWidth_; }
    bool isHintAnimating() const;
    bool isNodding() const;
    int tabCount() const { return static_cast<int>(items_.size()); }
    std::optional<int> selectedIndex() const { return selected_; }
    TabItemView* tabItem(int index) const;  // null when out of range
    SymbolButton* releaseButton(int index) const;
    HoverButton* addButton() const { return addButton_; }
    TextLabel* addHint() const { return addHint_; }
    SymbolButton* exitButton() const { return exitButton_; }
    SymbolButton* helpButton() const { return helpButton_; }
    VersionBadgeView* versionBadge() const { return versionBadge_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void setHintVisible(bool visible, bool animated);
    void addHovered(bool hovering);
    void addClicked();
    void updateNod(bool empty);
    bool reduceMotion() const;
    void relayout();

    TabBarEnvironment environment_;
    std::vector<TabItemView*> items_;
    std::optional<int> selected_;
    HoverButton* addButton_ = nullptr;
    TextLabel* addHint_ = nullptr;
    SymbolButton* exitButton_ = nullptr;
    SymbolButton* helpButton_ = nullptr;
    VersionBadgeView* versionBadge_ = nullptr;
    QVariantAnimation* hintAnimation_ = nullptr;
    QVariantAnimation* nodAnimation_ = nullptr;
    int exitButtonWidth_ = 0;
    int hintWidth_ = 0;          // the target
    double shownHintWidth_ = 0;  // what is drawn now, on the way to the target
    bool hoveringAdd_ = false;
    bool empty_ = true;
};

}  // namespace nestora
