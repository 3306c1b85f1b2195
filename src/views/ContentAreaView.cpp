// The labels let mouse events through, so a click on their text counts as a click on the view.
#include "views/ContentAreaView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

namespace nestora {

namespace {

QLabel* makeLabel(QWidget* parent, const QString& text, int pointSize) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

}  // namespace

ContentAreaView::ContentAreaView(QWidget* parent) : QWidget(parent) {
    label_ = makeLabel(this, QStringLiteral("Click here to zezaziz a window"), 16);
    hint_ = makeLabel(this, QStringLiteral("Every open window is offered, on every desktop."), 11);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(6);
    layout->addStretch(1);
    layout->addWidget(label_);
    layout->addWidget(hint_);
    layout->addStretch(1);
    setCursor(Qt::PointingHandCursor);
}

void ContentAreaView::setEmptyState(bool empty) {
    empty_ = empty;
    label_->setVisible(empty);
    hint_->setVisible(empty);
    setCursor(empty ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ContentAreaView::paintEvent(QPaintEvent*) {
    if (!empty_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Mid), 2);
    pen.setDashPattern({3, 2});  // in pen widths: 6 on, 4 off
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(rect()).adjusted(16, 16, -16, -16), 10, 10);
}

void ContentAreaView::mousePressEvent(QMouseEvent* event) {
    if (!empty_ || event->button() != Qt::LeftButton || !onPickWindow) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPointF p = event->position();
    onPickWindow({p.x(), p.y()});
}

}  // namespace nestora
