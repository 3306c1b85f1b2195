// The style module: named colours under light and dark palettes, fonts, symbol names and their
// painted fallbacks, literal tool tips, and images handed over from the platform.
#include <gtest/gtest.h>

#include <QIcon>
#include <QTest>
#include <QTextDocument>
#include <set>
#include <vector>

#include "views/QtImage.h"
#include "views/Style.h"
#include "views/TabBarView.h"

namespace nestora {
namespace {

using style::SemanticColor;

// The window is pale and the text is black, so isDark must report false for this palette.
QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(236, 236, 236));
    p.setColor(QPalette::WindowText, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(0, 122, 255));
    p.setColor(QPalette::Link, QColor(0, 104, 218));
    return p;
}

// Highlight and Link differ from the light palette, so the colours derived from them can be told
// apart too.
QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(40, 40, 40));
    p.setColor(QPalette::WindowText, QColor(255, 255, 255));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::Link, QColor(65, 156, 255));
    return p;
}

// The colour as it shows over the window background.
QColor over(const QColor& c, const QColor& background) {
    // Standard alpha compositing onto an opaque background. Example: black at alpha 0.5 over (236,
    // 236, 236) gives about (118, 118, 118), and the result is always opaque.
    const double a = c.alphaF();
    return QColor::fromRgbF(static_cast<float>(c.redF() * a + background.redF() * (1 - a)),
                            static_cast<float>(c.greenF() * a + background.greenF() * (1 - a)),
                            static_cast<float>(c.blueF() * a + background.blueF() * (1 - a)));
}

TEST(Style, LightAndDarkPalettesGiveTheirOwnColours) {
    const QPalette light = lightPalette();
    const QPalette dark = darkPalette();
    EXPECT_FALSE(style::isDark(light));
    EXPECT_TRUE(style::isDark(dark));

    const SemanticColor all[] = {
        SemanticColor::Label,
        SemanticColor::SecondaryLabel,
        SemanticColor::TertiaryLabel,
        SemanticColor::Separator,
        SemanticColor::ControlAccent,
        SemanticColor::Link,
        SemanticColor::WindowBackground,
        SemanticColor::SystemGreen,
        SemanticColor::SystemRed,
    };
    // Every named colour must change when the palette changes.
    for (SemanticColor name : all)
        EXPECT_NE(style::color(name, light), style::color(name, dark)) << static_cast<int>(name);

    // Text colours stand out from the background in both, each less than the one before.
    const SemanticColor texts[] = {SemanticColor::Label, SemanticColor::SecondaryLabel,
                                   SemanticColor::TertiaryLabel, SemanticColor::Separator};
    for (const QPalette& p : {light, dark}) {
        const QColor background = style::color(SemanticColor::WindowBackground, p);
        // 256 is above any lightness difference (0 to 255), so the first colour always passes the
        // decreasing check.
        int previousContrast = 256;
        for (SemanticColor name : texts) {
            // The colour is composited over the background first, since the text colours may be
            // translucent. Contrast is then the gap in lightness.
            const int contrast = std::abs(over(style::color(name, p), background).lightness() -
                                          background.lightness());
            EXPECT_GT(contrast, 0) << static_cast<int>(name);
            EXPECT_LT(contrast, previousContrast) << static_cast<int>(name);
            previousContrast = contrast;
        }
        // Accent and Link come straight from the palette's Highlight and Link roles.
        EXPECT_EQ(style::color(SemanticColor::ControlAccent, p), p.color(QPalette::Highlight));
        EXPECT_EQ(style::color(SemanticColor::Link, p), p.color(QPalette::Link));
    }
}

TEST(Style, ViewsPaintWithTheirPalette) {
    // The same bar under a light and a dark palette: background and separator follow it.
    std::vector<QImage> images;
    for (const QPalette& p : {lightPalette(), darkPalette()}) {
        // A bar with no system log and no reduced-motion query is enough for painting.
        TabBarView bar(TabBarEnvironment{BundleInfo(), nullptr, nullptr});
        bar.setPalette(p);
        bar.resize(400, TabBarView::barHeight);
        images.push_back(bar.grab().toImage());
        // Near the top, the bar shows the palette's Window colour unchanged.
        EXPECT_EQ(images.back().pixelColor(300, 5), p.color(QPalette::Window));
        const QColor separator =
            over(style::color(SemanticColor::Separator, p), p.color(QPalette::Window));
        // The bar's bottom row is its separator. It must come within 2 of the composited Separator
        // colour's lightness, and must not be the bare background.
        const QColor drawn = images.back().pixelColor(300, TabBarView::barHeight - 1);
        EXPECT_LE(std::abs(drawn.lightness() - separator.lightness()), 2);
        EXPECT_NE(drawn, p.color(QPalette::Window));
    }
    EXPECT_NE(images[0].pixelColor(300, 5), images[1].pixelColor(300, 5));
}

TEST(Style, FontsAreSizedInLogicalPixels) {
    const struct {
        int size;
        style::Weight weight;
        QFont::Weight expected;
    } cases[] = {{12, style::Weight::Regular, QFont::Normal},
                 {16, style::Weight::Medium, QFont::Medium},
                 {12, style::Weight::Semibold, QFont::DemiBold}};
    // The size becomes a pixel size, not a point size. Regular maps to Normal, Medium to Medium,
    // and Semibold to DemiBold.
    for (const auto& c : cases) {
        const QFont f = style::systemFont(c.size, c.weight);
        EXPECT_EQ(f.pixelSize(), c.size);
        EXPECT_EQ(f.weight(), c.expected);
    }
}

// Every name here must have a painted fallback. The painting tests below reuse this list.
const char* const knownSymbols[] = {
    "plus.circle",         "arrow.up.forward", "arrow.down.right.and.arrow.up.left",
    "questionmark.circle", "gearshape",        "hand.raised",
    "building.2",          "3.circle.fill",
};

TEST(Style, SymbolsMapToIconThemeNames) {
    const struct {
        const char* symbol;
        const char* theme;
    } cases[] = {
        {"plus.circle", "list-add"},
        {"arrow.down.right.and.arrow.up.left", "view-restore"},
        {"questionmark.circle", "help-contents"},
        {"gearshape", "preferences-system"},
        {"2.circle.fill", ""},
        {"no.such.symbol", ""},
    };
    // A name with no theme counterpart, such as "2.circle.fill" or an unknown name, maps to an
    // empty string.
    for (const auto& c : cases)
        EXPECT_EQ(style::themeIconName(c.symbol), QString(c.theme)) << c.symbol;
    for (const char* s : knownSymbols)
        EXPECT_TRUE(style::hasPaintedSymbol(s)) << s;
    EXPECT_FALSE(style::hasPaintedSymbol("no.such.symbol"));
}

TEST(Style, PaintedSymbolsAreDistinctShapesInTheTint) {
    const QColor tint(200, 30, 60);
    std::set<QByteArray> seen;
    for (const char* s : knownSymbols) {
        // PaintedOnly skips the icon theme, so the image does not depend on the machine's
        // installed theme.
        const QImage image = style::symbolPixmap(s, 14, style::Weight::Medium, tint, 1.0,
                                                 style::SymbolSource::PaintedOnly)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        // A size of 14 yields a 17 by 17 image at density 1.0.
        ASSERT_EQ(image.size(), QSize(17, 17)) << s;
        int inked = 0;
        int solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Fully transparent pixels are background. Partly transparent ones are edge
                // blending: they count as ink, but their colour is not checked.
                if (c.alpha() == 0)
                    continue;
                ++inked;
                if (c.alpha() == 255) {
                    ++solid;
                    EXPECT_EQ(c.rgb(), tint.rgb()) << s << " at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(solid, 0) << s;
        // At least one blank pixel shows that a shape was drawn rather than a filled square.
        EXPECT_LT(inked, image.width() * image.height()) << s << " is a shape, not a block";
        // The raw ARGB32 bytes act as a fingerprint; a failed insert means two symbols painted
        // identically.
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()),
                               static_cast<int>(image.sizeInBytes()));
        EXPECT_TRUE(seen.insert(bytes).second) << s << " looks like another symbol";
    }

    // Twice the pixels at twice the density; the same logical size.
    const QPixmap sharp = style::symbolPixmap("plus.circle", 14, style::Weight::Medium, tint, 2.0,
                                              style::SymbolSource::PaintedOnly);
    // At density 2.0 the pixmap holds 34 by 34 pixels, and deviceIndependentSize divides that back
    // to 17 by 17.
    EXPECT_EQ(sharp.size(), QSize(34, 34));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(17, 17));
}

TEST(Style, WithoutAThemeIconTheSymbolIsPainted) {
    const QColor tint(0, 0, 0);
    for (const char* s : knownSymbols) {
        const QString theme = style::themeIconName(s);
        // A symbol the installed theme provides is skipped, because its themed image differs from
        // the painted one.
        if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
            continue;  // this machine's theme has it
        const QImage themed = style::symbolPixmap(s, 12, style::Weight::Regular, tint, 1.0,
                                                  style::SymbolSource::ThemeThenPainted)
                                  .toImage();
        const QImage painted = style::symbolPixmap(s, 12, style::Weight::Regular, tint, 1.0,
                                                   style::SymbolSource::PaintedOnly)
                                   .toImage();
        // With no theme icon, ThemeThenPainted must produce exactly the PaintedOnly pixels.
        EXPECT_EQ(themed, painted) << s;
    }
}

TEST(Style, ToolTipsShowTextLiterally) {
    // Ampersands, tags, bare angle brackets and an explicit qt wrapper could each be read as
    // markup.
    const QString cases[] = {"plain title", "Tom & Jerry", "<b>bold</b> — Browser", "a < b > c",
                             "<qt>x</qt>"};
    for (const QString& text : cases) {
        const QString tip = style::plainToolTip(text);
        // A tip that Qt will not treat as rich text must equal the text. Otherwise, parsed as
        // HTML, it must read back as the original.
        if (!Qt::mightBeRichText(tip)) {
            EXPECT_EQ(tip, text);
            continue;
        }
        QTextDocument doc;
        doc.setHtml(tip);
        EXPECT_EQ(doc.toPlainText(), text);
    }
}

TEST(Style, PlatformImagesConvertOrRefuse) {
    // argb is row-major, width times height words. So (1,0) is the second entry and (0,1) the
    // third.
    Image image;
    image.width = 2;
    image.height = 2;
    image.argb = {0xffff0000, 0xff00ff00, 0xff0000ff, 0x80808080};
    const QImage q = toQImage(image);
    ASSERT_EQ(q.size(), QSize(2, 2));
    EXPECT_EQ(q.pixel(0, 0), 0xffff0000u);
    EXPECT_EQ(q.pixel(1, 0), 0xff00ff00u);
    EXPECT_EQ(q.pixel(0, 1), 0xff0000ffu);
    // The format is premultiplied, so for the translucent last pixel only its alpha, 0x80, is
    // compared.
    EXPECT_EQ(q.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(q.pixel(1, 1)), 0x80);

    // A buffer one word short of width times height, a default Image and a negative width must
    // each give a null QImage.
    Image shortBuffer = image;
    shortBuffer.argb.pop_back();
    Image empty;
    Image negative = image;
    negative.width = -2;
    for (const Image& bad : {shortBuffer, empty, negative})
        EXPECT_TRUE(toQImage(bad).isNull());
}

}  // namespace
}  // namespace nestora
