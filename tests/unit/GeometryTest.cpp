// Shared geometry: the flip between spaces and the tolerant comparison.
#include <gtest/gtest.h>

#include "windowcontrol/Geometry.h"

namespace nestora {
namespace {

TEST(Geometry, FlipIsItsOwnInverseAndUsesThePrimaryScreen) {
    // The first screen is the primary one, 900 tall; the second screen's negative y plays no part
    // in the flip.
    std::vector<Screen> screens{{{0, 0, 1440, 900}, {0, 0, 1440, 875}},
                                {{1440, -200, 1920, 1200}, {1440, -200, 1920, 1200}}};
    Rect r{100.5, 40.25, 300, 200};
    auto flipped = flipRect(r, screens);
    ASSERT_TRUE(flipped);
    // The flipped y is 900 − (40.25 + 200) = 659.75, while width and height stay the same.
    EXPECT_EQ(*flipped, (Rect{100.5, 900 - 240.25, 300, 200}));
    EXPECT_EQ(flipRect(*flipped, screens), r);
    // With no screens there is no result at all.
    EXPECT_FALSE(flipRect(r, std::vector<Screen>{}));
}

TEST(Geometry, FramesCloseIsInclusiveAtTheTolerance) {
    struct Case {
        Rect b;
        bool close;
    } cases[] = {
        {{10, 10, 100, 100}, true}, {{12, 10, 100, 100}, true},     {{10, 8, 100, 100}, true},
        {{10, 10, 102, 98}, true},  {{12.01, 10, 100, 100}, false}, {{10, 10, 100, 97.99}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(framesClose({10, 10, 100, 100}, c.b, 2.0), c.close) << describe(c.b);
    }
}

TEST(Geometry, DescribeGivesEveryNumberAFractionalPart) {
    // Every number gets a fractional part, so 0 becomes 0.0.
    EXPECT_EQ(describe(Rect{0, 25, 900, 620.5}), "(0.0, 25.0, 900.0, 620.5)");
    EXPECT_EQ(describe(Size{0.1, -3}), "(0.1, -3.0)");
    EXPECT_EQ(describe(std::optional<Rect>{}), "nil");
}

}  // namespace
}  // namespace nestora
