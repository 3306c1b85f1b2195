// The one place that turns the product's named colours, fonts and symbols into Qt: colours are
// derived from the widget's QPalette at paint time (so light and dark themes both work and a
// palette change only needs a repaint), fonts are sized in logical pixels (one point of the
// product's sizes is one device-independent pixel), and symbols come from the freedesktop icon
// theme when it has them, painted by hand otherwise.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace nestora::style {

enum class SemanticColor {
    Label,
    SecondaryLabel,
    TertiaryLabel,
    Separator,
    ControlAccent,
    Link,
    WindowBackground,
    SystemGreen,
    SystemRed,
};

// A dark palette is one whose window background is darker than its text.
bool isDark(const QPalette& palette);

// The colour for a name in this palette.
QColor color(SemanticColor name, const QPalette& palette);

// The same colour with its alpha multiplied by `alpha` (0 … 1).
QColor withAlpha(QColor colour, double alpha);

enum class Weight { Regular, Medium, Semibold };

// The system font at `size` logical pixels.
QFont systemFont(int size, Weight weight = Weight::Regular);

// The freedesktop icon name standing for a symbol name ("plus.circle" → "list-add"); empty when
// the theme has no counterpart.
QString themeIconName(const QString& symbol);

// The side, in logical pixels, of a symbol drawn at `pointSize`.
int symbolSide(double pointSize);

enum class SymbolSource { ThemeThenPainted, PaintedOnly };

// A symbol as a square pixmap of symbolSide(pointSize) logical pixels, filled with `tint`. A
// theme icon is used as a template (its shape, in the tint), like the product's template
// symbols; without one the symbol is painted. Unknown names give a neutral rounded square.
QPixmap symbolPixmap(const QString& symbol, double pointSize, Weight weight, const QColor& tint,
                     qreal devicePixelRatio, SymbolSource source = SymbolSource::ThemeThenPainted);

// Whether the painter below knows how to draw this symbol.
bool hasPaintedSymbol(const QString& symbol);

// A tool tip that Qt shows as exactly this text: text that Qt would take for markup is escaped
// and wrapped, so a window title like "<b>x</b>" is shown with its brackets.
QString plainToolTip(const QString& text);

}  // namespace nestora::style
