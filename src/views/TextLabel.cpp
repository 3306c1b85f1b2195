// Text is drawn with QPainter::drawText and no mnemonic flag, so "&" and "<b>" in a window title
// appear as typed.
#include "views/TextLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace nestora {

namespace {

// Each line break, tab, or Unicode line or paragraph separator becomes one space, so the length
// and indexes stay the same. For example, "a\r\nb" becomes "a  b" with two spaces.
QString oneLine(QString text) {
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

}  // namespace

// The text is flattened here and again in setText. The fixed vertical policy holds the height at
// the font's line height, while the width stays flexible.
TextLabel::TextLabel(const QString& text, QFont font, style::SemanticColor colour, QWidget* parent)
    : QWidget(parent), text_(oneLine(text)), colour_(colour) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// updateGeometry is needed because the text's width feeds sizeHint. The colour and opacity setters
// only repaint.
void TextLabel::setText(const QString& text) {
    text_ = oneLine(text);
    updateGeometry();
    update();
}

void TextLabel::setColour(style::SemanticColor colour) {
    colour_ = colour;
    update();
}

void TextLabel::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

int TextLabel::naturalWidth() const {
    return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_)));
}

// Ellipsis mode elides against the widget's current width, so the result changes on every resize.
// Clip returns the whole text, and drawText cuts it at the rect's edge.
QString TextLabel::shownText() const {
    if (overflow_ == Overflow::Clip)
        return text_;
    return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width());
}

QSize TextLabel::sizeHint() const {
    return {naturalWidth(), static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

// A minimum width of 0 lets a layout squeeze the label down to nothing, while the height stays one
// line.
QSize TextLabel::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void TextLabel::paintEvent(QPaintEvent*) {
    // An opacity of 0 or below skips painting entirely rather than drawing invisibly.
    if (opacity_ <= 0)
        return;
    QPainter p(this);
    p.setOpacity(opacity_);
    p.setPen(style::color(colour_, palette()));
    p.setFont(font());
    p.drawText(rect(), static_cast<int>(alignment_) | Qt::TextSingleLine, shownText());
}

void TextLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font change alters both the width and the height hints, so the layout must be told as well
    // as repainted.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
}

}  // namespace nestora
