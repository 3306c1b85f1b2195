// The strip across the top of the zezazizer window, in its first, plain form: one clickable item
// per tab with a release "×", an add button, and the exit-full-screen button on the right.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "zezazizer/HostWindow.h"

class QAbstractButton;
class QHBoxLayout;

namespace nestora {

class TabBarView : public QWidget {
  public:
    static constexpr int maximumTabWidth = 220;

    explicit TabBarView(QWidget* parent = nullptr);

    std::function<void(int)> onSelect;
    std::function<void(int)> onRelease;
    std::function<void()> onAdd;
    std::function<void()> onExitFullScreen;

    void setTabs(const std::vector<TabPresentation>& tabs, std::optional<int> selectedIndex);
    void setExitButtonVisible(bool visible, double width);

    int tabCount() const { return static_cast<int>(items_.size()); }
    std::optional<int> selectedIndex() const { return selected_; }
    // The parts of tab index (null when out of range), for the window's owner and for tests.
    QAbstractButton* tabButton(int index) const;
    QAbstractButton* releaseButton(int index) const;
    QWidget* tabItem(int index) const;
    QAbstractButton* addButton() const { return addButton_; }
    QAbstractButton* exitButton() const { return exitButton_; }

  private:
    struct Item {
        QWidget* widget = nullptr;
        QAbstractButton* title = nullptr;
        QAbstractButton* release = nullptr;
    };

    QHBoxLayout* tabsLayout_ = nullptr;
    QAbstractButton* addButton_ = nullptr;
    QAbstractButton* exitButton_ = nullptr;
    std::vector<Item> items_;
    std::optional<int> selected_;
};

}  // namespace nestora
