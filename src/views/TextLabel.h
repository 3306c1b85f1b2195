// A one-line label that always shows its text literally (no markup, no mnemonics), in one of the
// product's named colours, and gives way when space runs short: cut with an ellipsis at its end
// or simply clipped. Its colour is looked up at paint time, so it follows palette changes.
#pragma once

#include <QString>
#include <QWidget>

#include "views/Style.h"

namespace nestora {

class TextLabel : public QWidget {
  public:
    enum class Overflow { Ellipsis, Clip };

    TextLabel(const QString& text, QFont font, style::SemanticColor colour, QWidget* parent);

    // Line breaks and tabs in the text are shown as spaces: the label is one line.
    void setText(const QString& text);
    QString text() const { return text_; }
    void setOverflow(Overflow overflow) { overflow_ = overflow; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
    void setColour(style::SemanticColor colour);
    style::SemanticColor colour() const { return colour_; }
    // Drawing opacity, 0 … 1 (the tab bar's hint fades in and out).
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    // The whole text's width, rounded up: what the label would take with room to spare.
    int naturalWidth() const;
    // The text as it fits the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QString text_;
    style::SemanticColor colour_;
    Overflow overflow_ = Overflow::Ellipsis;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    double opacity_ = 1.0;
};

}  // namespace nestora
