// Borderless buttons that show one of the product's symbols in a named colour, and the add
// button's kind, which also reports the pointer entering and leaving it.
//
// Hover comes from Qt's Enter and Leave events. On X11 these are built from the server's
// EnterNotify/LeaveNotify, which go to the window under the pointer whichever application is
// active, so hover follows the pointer while another application is in front; Qt also sends
// them when a widget appears or vanishes under a still pointer.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>

#include "views/Style.h"

namespace nestora {

class SymbolButton : public QAbstractButton {
  public:
    // `description` is the accessible name (the symbol's accessibility description).
    SymbolButton(const QString& symbol, double pointSize, style::Weight weight,
                 style::SemanticColor tint, const QString& description, QWidget* parent);

    QString symbol() const { return symbol_; }
    style::SemanticColor tint() const { return tint_; }
    // Moves the drawn symbol up (positive) or down, in logical pixels, without moving the
    // button: the add button's nod.
    void setSymbolLift(double lift);
    double symbolLift() const { return lift_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString symbol_;
    double pointSize_;
    style::Weight weight_;
    style::SemanticColor tint_;
    double lift_ = 0;
};

class HoverButton : public SymbolButton {
  public:
    using SymbolButton::SymbolButton;

    // Called with true when the pointer enters the button and false when it leaves.
    std::function<void(bool)> onHover;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace nestora
