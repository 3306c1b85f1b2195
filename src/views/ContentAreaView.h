// The area below the tab bar that adopted windows are pinned over. While the zezazizer holds no
// window it shows an empty state (a dashed rounded outline, an invitation and a hint) and a
// click anywhere on it, on its labels too, asks for the window picker. Once windows are held it
// draws nothing and lets clicks pass on to the window below it.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/Geometry.h"

namespace nestora {

class TextLabel;

class ContentAreaView : public QWidget {
  public:
    static constexpr int outlineInset = 16;
    static constexpr int stackSideMargin = 24;
    static constexpr int stackSpacing = 6;

    explicit ContentAreaView(QWidget* parent = nullptr);

    // A left click on the empty state, at the click's point in this view (origin top-left, y
    // down). Unset: the click is ignored.
    std::function<void(Point)> onPickWindow;

    void setEmptyState(bool empty);
    bool showsEmptyState() const { return empty_; }
    TextLabel* emptyLabel() const { return label_; }
    TextLabel* emptyHint() const { return hint_; }
    QWidget* emptyStack() const { return stack_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void relayout();

    bool empty_ = true;
    QWidget* stack_ = nullptr;
    TextLabel* label_ = nullptr;
    TextLabel* hint_ = nullptr;
};

}  // namespace nestora
