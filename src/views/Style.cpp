// Colour values follow the product's look: text colours are the palette's text colour at fixed
// opacities (as the platform's label colours are), the accent is the palette's highlight, and
// the two system colours have a light and a dark variant.
#include "views/Style.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace nestora::style {

// Dark is judged from the palette alone: a window background darker than its text, such as
// lightness 30 against 220, counts as dark.
bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

// The factor multiplies the colour's existing alpha rather than replacing it, so alpha 0.5 with
// 0.85 gives 0.425; the product is clamped to the range 0 to 1.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(std::clamp(colour.alphaF() * alpha, 0.0, 1.0)));
    return colour;
}

QColor color(SemanticColor name, const QPalette& palette) {
    const bool dark = isDark(palette);
    const QColor text = palette.color(QPalette::WindowText);
    // Label, secondary, tertiary and separator colours are all the window text colour at fixed
    // opacities, with slightly different opacities for dark and light palettes.
    switch (name) {
        case SemanticColor::Label:
            return withAlpha(text, 0.85);
        case SemanticColor::SecondaryLabel:
            return withAlpha(text, dark ? 0.55 : 0.5);
        case SemanticColor::TertiaryLabel:
            return withAlpha(text, dark ? 0.25 : 0.26);
        case SemanticColor::Separator:
            return withAlpha(text, 0.1);
        case SemanticColor::ControlAccent:
            return palette.color(QPalette::Highlight);
        case SemanticColor::Link:
            return palette.color(QPalette::Link);
        case SemanticColor::WindowBackground:
            return palette.color(QPalette::Window);
        case SemanticColor::SystemGreen:
            return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
        case SemanticColor::SystemRed:
            return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    }
    // A value the switch does not list falls back to the plain text colour.
    return text;
}

QFont systemFont(int size, Weight weight) {
    QFont font = QApplication::font();
    // The size is in pixels rather than points and is clamped to at least 1, so a size of 0 or
    // less gives a 1-pixel font.
    font.setPixelSize(std::max(1, size));
    switch (weight) {
        case Weight::Regular:
            font.setWeight(QFont::Normal);
            break;
        case Weight::Medium:
            font.setWeight(QFont::Medium);
            break;
        case Weight::Semibold:
            font.setWeight(QFont::DemiBold);
            break;
    }
    return font;
}

// This is a linear scan over a small table of pairs. An unknown symbol gives an empty string,
// which hasPaintedSymbol and symbolPixmap read as having no theme icon.
QString themeIconName(const QString& symbol) {
    static constexpr struct {
        const char* symbol;
        const char* theme;
    } names[] = {
        {"plus.circle", "list-add"},
        {"arrow.up.forward", "go-jump"},
        {"arrow.down.right.and.arrow.up.left", "view-restore"},
        {"questionmark.circle", "help-contents"},
        {"gearshape", "preferences-system"},
        {"hand.raised", "preferences-system-privacy"},
        {"building.2", "help-about"},
    };
    for (const auto& n : names) {
        if (symbol == QLatin1String(n.symbol))
            return QString::fromLatin1(n.theme);
    }
    return {};
}

int symbolSide(double pointSize) {
    // The side is 1.2 times the point size, rounded up and at least 1, so 13 gives 15.6, which
    // rounds up to 16.
    return std::max(1, static_cast<int>(std::ceil(pointSize * 1.2)));
}

namespace {

// The number of a "N.circle.fill" symbol, or -1.
int circledNumber(const QString& symbol) {
    const QLatin1String suffix(".circle.fill");
    if (!symbol.endsWith(suffix))
        return -1;
    bool ok = false;
    // The part before the suffix must parse as an integer from 0 to 50. So "12.circle.fill" gives
    // 12, while ".circle.fill" (empty prefix, parse fails) and "-3.circle.fill" both give -1.
    const int n = symbol.left(symbol.size() - suffix.size()).toInt(&ok);
    return ok && n >= 0 && n <= 50 ? n : -1;
}

// The pen width is a fraction of the side that grows with weight; for a side of 16, Regular gives
// 1.28.
double strokeWidth(double side, Weight weight) {
    switch (weight) {
        case Weight::Regular:
            return side * 0.08;
        case Weight::Medium:
            return side * 0.095;
        case Weight::Semibold:
            return side * 0.11;
    }
    return side * 0.08;
}

// A centred text glyph as a path filling about `height` of the box.
QPainterPath textPath(const QString& text, double side, double height, Weight weight) {
    // A glyph inside a small symbol needs more weight than the outline around it to read.
    QFont font = systemFont(100, Weight::Semibold);
    // Regular keeps the DemiBold font from systemFont, and Medium or Semibold raise it to Bold.
    if (weight != Weight::Regular)
        font.setWeight(QFont::Bold);
    QPainterPath path;
    // The text is laid out at 100 pixels from the origin and then scaled, so the glyph's outline
    // does not depend on the final size.
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    // An empty bounding box, for example from whitespace, would make the scale divide by zero, so
    // it gives an empty path instead.
    if (box.isEmpty())
        return {};
    // The scale makes the glyph's height the given fraction of the side. With side 16, fraction
    // 0.5 and a box 70 high, the glyph ends up 8 high at a scale of about 0.114.
    const double scale = side * height / box.height();
    QTransform t;
    t.translate(side / 2, side / 2);
    t.scale(scale, scale);
    // QTransform applies these steps last-first: the box centre is moved to the origin, the glyph
    // is scaled, and the result is moved to the middle of the symbol.
    t.translate(-box.center().x(), -box.center().y());
    return t.map(path);
}

void arrow(QPainter& p, QPointF from, QPointF to, double head) {
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    // A zero-length shaft has no direction, so no head is drawn.
    if (len <= 0)
        return;
    const QPointF u(d.x() / len, d.y() / len);
    const QPointF n(-u.y(), u.x());
    // Each head stroke goes back along the shaft by `head` and sideways by `head`. It therefore
    // meets the shaft at 45 degrees and is head times √2 long.
    p.drawLine(to, to - u * head + n * head);
    p.drawLine(to, to - u * head - n * head);
}

// Draws the symbol in a side × side box, in the painter's pen and brush colour.
void paintSymbol(QPainter& p, const QString& symbol, double side, Weight weight,
                 const QColor& tint) {
    const double w = strokeWidth(side, weight);
    QPen pen(tint, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double c = side / 2;
    // The circle is inset by half the pen width plus 4% of the side, so the stroke stays inside
    // the box. With side 16 at Regular it starts at 1.28 and is 13.44 across.
    const QRectF circle(w / 2 + side * 0.04, w / 2 + side * 0.04, side - w - side * 0.08,
                        side - w - side * 0.08);

    if (symbol == QLatin1String("plus.circle")) {
        p.drawEllipse(circle);
        const double arm = side * 0.22;
        p.drawLine(QPointF(c - arm, c), QPointF(c + arm, c));
        p.drawLine(QPointF(c, c - arm), QPointF(c, c + arm));
    } else if (symbol == QLatin1String("questionmark.circle")) {
        p.drawEllipse(circle);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawPath(textPath(QStringLiteral("?"), side, 0.5, weight));
    } else if (symbol == QLatin1String("arrow.up.forward")) {
        const double m = side * 0.2;
        arrow(p, QPointF(m, side - m), QPointF(side - m, m), side * 0.3);
        // The head as two straight edges along the box, as the symbol draws it.
        p.drawLine(QPointF(side - m, m), QPointF(side * 0.4, m));
        p.drawLine(QPointF(side - m, m), QPointF(side - m, side * 0.6));
    } else if (symbol == QLatin1String("arrow.down.right.and.arrow.up.left")) {
        const double m = side * 0.12;
        const double g = side * 0.08;  // gap around the centre
        const double h = side * 0.28;
        // Top-left arrow pointing down-right to the centre, bottom-right one pointing up-left.
        p.drawLine(QPointF(m, m), QPointF(c - g, c - g));
        p.drawLine(QPointF(c - g, c - g), QPointF(c - g - h, c - g));
        p.drawLine(QPointF(c - g, c - g), QPointF(c - g, c - g - h));
        p.drawLine(QPointF(side - m, side - m), QPointF(c + g, c + g));
        p.drawLine(QPointF(c + g, c + g), QPointF(c + g + h, c + g));
        p.drawLine(QPointF(c + g, c + g), QPointF(c + g, c + g + h));
    } else if (const int n = circledNumber(symbol); n >= 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(side * 0.02, side * 0.02, side * 0.96, side * 0.96));
        // The number is cut out of the disc.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawPath(textPath(QString::number(n), side, 0.5, weight));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (symbol == QLatin1String("gearshape")) {
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        QPainterPath gear;
        const int teeth = 8;
        const double outer = side * 0.48;
        const double inner = side * 0.36;
        // There are sixteen stops alternating between the outer and inner radius. Each adds two
        // vertices spread around its angle, so both the teeth and the gaps have flat edges.
        for (int i = 0; i < teeth * 2; ++i) {
            const double a = M_PI * i / teeth;
            const double r = (i % 2 == 0) ? outer : inner;
            const double spread = M_PI / teeth / 2.2;
            const QPointF p1(c + r * std::cos(a - spread), c + r * std::sin(a - spread));
            const QPointF p2(c + r * std::cos(a + spread), c + r * std::sin(a + spread));
            if (i == 0)
                gear.moveTo(p1);
            else
                gear.lineTo(p1);
            gear.lineTo(p2);
        }
        gear.closeSubpath();
        gear.addEllipse(QPointF(c, c), side * 0.15, side * 0.15);
        // Under the odd-even rule the inner circle added above is left unfilled and becomes the
        // gear's hole.
        gear.setFillRule(Qt::OddEvenFill);
        p.drawPath(gear);
    } else if (symbol == QLatin1String("hand.raised")) {
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        const double fw = side * 0.14;
        const double xs[] = {0.22, 0.38, 0.54, 0.70};
        const double tops[] = {0.22, 0.08, 0.1, 0.2};
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(side * xs[i], side * tops[i], fw, side * 0.55), fw / 2,
                              fw / 2);
        p.drawRoundedRect(QRectF(side * 0.22, side * 0.45, side * 0.62, side * 0.5), side * 0.2,
                          side * 0.2);
        p.save();
        p.translate(side * 0.2, side * 0.62);
        p.rotate(-40);
        p.drawRoundedRect(QRectF(-fw / 2, -side * 0.3, fw, side * 0.34), fw / 2, fw / 2);
        p.restore();
    } else if (symbol == QLatin1String("building.2")) {
        p.drawRect(QRectF(side * 0.12, side * 0.3, side * 0.36, side * 0.62));
        p.drawRect(QRectF(side * 0.48, side * 0.1, side * 0.4, side * 0.82));
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        const double d = side * 0.08;
        for (double y : {0.24, 0.42, 0.6})
            p.drawRect(QRectF(side * 0.64, side * y, d, d));
        for (double y : {0.46, 0.64})
            p.drawRect(QRectF(side * 0.26, side * y, d, d));
    } else {
        // Any symbol not matched above is drawn as a rounded square outline.
        p.drawRoundedRect(circle, side * 0.2, side * 0.2);
    }
}

}  // namespace

// This is true only for names in the theme table or circled numbers. Other names still get a
// pixmap, the fallback rounded square.
bool hasPaintedSymbol(const QString& symbol) {
    return !themeIconName(symbol).isEmpty() || circledNumber(symbol) >= 0;
}

QPixmap symbolPixmap(const QString& symbol, double pointSize, Weight weight, const QColor& tint,
                     qreal devicePixelRatio, SymbolSource source) {
    const int side = symbolSide(pointSize);
    // A device pixel ratio of zero or less is treated as 1.
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The image is sized in device pixels, while painting below uses logical units through its
    // pixel ratio. Point size 13 at ratio 2 gives a side of 16 and a 32-pixel image.
    const int pixels = static_cast<int>(std::ceil(side * dpr));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);

    const QString themeName = themeIconName(symbol);
    bool drawn = false;
    // The theme is used only when the caller allows it, the symbol has a theme name, and the
    // current icon theme provides that icon.
    if (source == SymbolSource::ThemeThenPainted && !themeName.isEmpty() &&
        QIcon::hasThemeIcon(themeName)) {
        const QPixmap themed = QIcon::fromTheme(themeName).pixmap(QSize(side, side), dpr);
        if (!themed.isNull()) {
            QPainter p(&image);
            // The themed pixmap is drawn scaled into the box, whatever size the theme actually
            // returned.
            p.drawPixmap(QRectF(0, 0, side, side), themed, QRectF(themed.rect()));
            // Keep the icon's shape, in the tint: the product's symbols are templates.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRectF(0, 0, side, side), tint);
            drawn = true;
        }
    }
    // This is reached when the theme was not allowed, had no icon, or gave a null pixmap; the
    // symbol is then painted by hand with antialiasing.
    if (!drawn) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paintSymbol(p, symbol, side, weight, tint);
    }
    return QPixmap::fromImage(image);
}

// Text that Qt would take for rich text is escaped and wrapped in a paragraph that keeps its white
// space. The tool tip then shows the literal characters and line breaks; other text is returned
// unchanged.
QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace nestora::style
