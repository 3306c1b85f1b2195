// The area below the tab bar that adopted windows are pinned over, in its first, plain form:
// while nothing is adopted it shows an invitation, and a click anywhere on it asks for the picker.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/Geometry.h"

class QLabel;

namespace nestora {

class ContentAreaView : public QWidget {
  public:
    explicit ContentAreaView(QWidget* parent = nullptr);

    // A click on the empty state, at the click's point in this view (origin top-left, y down).
    std::function<void(Point)> onPickWindow;

    void setEmptyState(bool empty);
    bool showsEmptyState() const { return empty_; }
    QLabel* emptyLabel() const { return label_; }
    QLabel* emptyHint() const { return hint_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool empty_ = true;
    QLabel* label_ = nullptr;
    QLabel* hint_ = nullptr;
};

}  // namespace nestora
