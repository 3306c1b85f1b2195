// The empty state's labels are transparent for the mouse, so a click on their text lands on this
// view, as a click on the background does. With windows held the view ignores presses, which
// then go on to its parent.
//
// The two labels sit centred, 6 apart, never closer than 24 to either side; when room runs
// short the hint is cut with an ellipsis first and the invitation is clipped only after that.
#include "views/ContentAreaView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "views/Style.h"
#include "views/TextLabel.h"

namespace nestora {

ContentAreaView::ContentAreaView(QWidget* parent) : QWidget(parent) {
    stack_ = new QWidget(this);
    stack_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_ = new TextLabel(QStringLiteral("Click here to zezaziz a window"),
                           style::systemFont(16, style::Weight::Medium),
                           style::SemanticColor::TertiaryLabel, stack_);
    label_->setAlignment(Qt::AlignCenter);
    label_->setOverflow(TextLabel::Overflow::Clip);
    hint_ = new TextLabel(QStringLiteral("Every open window is offered, on every desktop. The ? "
                                         "above, or ⌘?, opens a short guide."),
                          style::systemFont(12), style::SemanticColor::TertiaryLabel, stack_);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setOverflow(TextLabel::Overflow::Ellipsis);
    for (QWidget* w : {static_cast<QWidget*>(label_), static_cast<QWidget*>(hint_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    relayout();
}

void ContentAreaView::setEmptyState(bool empty) {
    empty_ = empty;
    stack_->setVisible(empty);
    update();
}

void ContentAreaView::relayout() {
    const int room = std::max(0, width() - 2 * stackSideMargin);
    const QSize label = label_->sizeHint();
    const QSize hint = hint_->sizeHint();
    const int stackWidth = std::min(std::max(label.width(), hint.width()), room);
    const int stackHeight = label.height() + stackSpacing + hint.height();
    const int stackX = (width() - stackWidth) / 2;
    stack_->setGeometry(stackX, (height() - stackHeight) / 2, stackWidth, stackHeight);
    // Each label is centred on the view itself, so rounding happens once.
    const int labelWidth = std::min(label.width(), stackWidth);
    const int hintWidth = std::min(hint.width(), stackWidth);
    label_->setGeometry((width() - labelWidth) / 2 - stackX, 0, labelWidth, label.height());
    hint_->setGeometry((width() - hintWidth) / 2 - stackX, label.height() + stackSpacing, hintWidth,
                       hint.height());
}

void ContentAreaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ContentAreaView::paintEvent(QPaintEvent*) {
    if (!empty_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Flat caps: square ones would lengthen every dash by the line's width.
    QPen pen(style::color(style::SemanticColor::Separator, palette()), 2, Qt::SolidLine,
             Qt::FlatCap);
    pen.setDashPattern({3, 2});  // in pen widths: 6 on, 4 off
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(outlineInset, outlineInset, -outlineInset, -outlineInset), 10, 10);
}

void ContentAreaView::mousePressEvent(QMouseEvent* event) {
    if (!empty_ || event->button() != Qt::LeftButton || !onPickWindow) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF p = event->position();
    onPickWindow({p.x(), p.y()});
}

}  // namespace nestora
