// The symbol is drawn at paint time from the current palette, so a theme change needs no
// rebuild. A pressed button draws its symbol dimmed, as a borderless button does.
#include "views/SymbolButton.h"

#include <QEnterEvent>
#include <QPainter>

namespace nestora {

SymbolButton::SymbolButton(const QString& symbol, double pointSize, style::Weight weight,
                           style::SemanticColor tint, const QString& description, QWidget* parent)
    : QAbstractButton(parent),
      symbol_(symbol),
      pointSize_(pointSize),
      weight_(weight),
      tint_(tint) {
    setAccessibleName(description);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolButton::setSymbolLift(double lift) {
    if (lift == lift_)
        return;
    lift_ = lift;
    update();
}

QSize SymbolButton::sizeHint() const {
    const int side = style::symbolSide(pointSize_);
    return {side, side};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = style::symbolSide(pointSize_);
    const QPixmap symbol = style::symbolPixmap(symbol_, pointSize_, weight_,
                                               style::color(tint_, palette()), devicePixelRatioF());
    if (isDown())
        p.setOpacity(0.6);
    const QPointF at((width() - side) / 2.0, (height() - side) / 2.0 - lift_);
    p.drawPixmap(QRectF(at, QSizeF(side, side)), symbol, QRectF(symbol.rect()));
}

void HoverButton::enterEvent(QEnterEvent* event) {
    SymbolButton::enterEvent(event);
    if (onHover)
        onHover(true);
}

void HoverButton::leaveEvent(QEvent* event) {
    SymbolButton::leaveEvent(event);
    if (onHover)
        onHover(false);
}

}  // namespace nestora
