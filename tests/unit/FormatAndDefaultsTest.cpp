// Message formatting and the reading rules of user defaults.
#include <gtest/gtest.h>

#include <climits>

#include "diagnostics/Format.h"
#include "platform/UserDefaults.h"

namespace nestora {
namespace {

TEST(Format, DirectivesRenderTheirArguments) {
    // %@ renders a Rect with one decimal per number, and %d prints negative values with their
    // sign.
    EXPECT_EQ(format("AX setFrame target=%@ errs=(%d,%d,%d)", Rect{1, 2, 880, 572.5}, 0, -25200, 0),
              "AX setFrame target=(1.0, 2.0, 880.0, 572.5) errs=(0,-25200,0)");
    // A bool passed to %d prints as 1.
    EXPECT_EQ(format("window %u raised=%d", 4294967295u, true), "window 4294967295 raised=1");
    // %u applied to -1 prints the unsigned 32-bit value, 4294967295.
    EXPECT_EQ(format("%u", -1), "4294967295");
    // %.0f rounds 12.6 up to 13, and the l modifier takes long and unsigned long.
    EXPECT_EQ(format("%.0f / %.3f / %ld / %lu", 12.6, 1.5, -3L, 7UL), "13 / 1.500 / -3 / 7");
    // An empty optional renders as nil; a filled one renders its value.
    EXPECT_EQ(format("%@ and %@", std::optional<Rect>{}, std::optional<std::string>{"x"}),
              "nil and x");
    EXPECT_EQ(format("100%% sure"), "100% sure");
    // Too few arguments print nothing for the missing ones instead of reading garbage.
    EXPECT_EQ(format("a=%d b=%@", 1), "a=1 b=");
}

TEST(UserDefaults, BooleansReadLikeThePlatform) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"YES", true},    {"yes", true}, {"true", true},   {"1", true},  {"  +0012", true},
                 {"NO", false},    {"no", false}, {"false", false}, {"0", false}, {"", false},
                 {"maybe", false}, {"-0", false}, {"000", false}};
    // Leading spaces and a sign are accepted before the digits, so "  +0012" reads as 12 and is
    // true; "-0" and "000" are zero and false, and a word such as "maybe" is false.
    for (const auto& c : cases)
        EXPECT_EQ(UserDefaults::parseBool(c.text), c.value) << c.text;
}

TEST(UserDefaults, IntegersReadTheirLeadingDigitsAndSaturate) {
    struct Case {
        const char* text;
        long long value;
    } cases[] = {{"42", 42},
                 {" -17", -17},
                 {"12abc", 12},
                 {"abc", 0},
                 {"", 0},
                 {"+5", 5},
                 {"99999999999999999999999", LLONG_MAX},
                 {"-99999999999999999999999", LLONG_MIN}};
    // Reading skips leading spaces, takes an optional sign, then stops at the first non-digit;
    // with no digits the result is 0, and values beyond long long clamp to LLONG_MAX or LLONG_MIN.
    for (const auto& c : cases)
        EXPECT_EQ(UserDefaults::parseInteger(c.text), c.value) << c.text;
}

TEST(UserDefaults, ArgumentDomainWinsOverThePersistentDomain) {
    auto store = std::make_shared<MemoryDefaultsStore>();
    store->setValue("NestoraWelcome", "YES");
    store->setValue("NestoraWelcomeShown", "YES");
    // A "-Key" followed by a value forms a pair; "stray" has no dash and is skipped, and
    // "-Dangling" has nothing after it, so it is dropped.
    auto args = UserDefaults::parseArguments(
        {"-NestoraWelcome", "NO", "stray", "-NestoraAdoptLimit", "x3", "-Dangling"});
    UserDefaults d(store, args);
    EXPECT_FALSE(d.boolForKey("NestoraWelcome"));
    EXPECT_TRUE(d.boolForKey("NestoraWelcomeShown"));
    EXPECT_TRUE(d.hasObject("NestoraAdoptLimit"));
    // The key "NestoraAdoptLimit" is present with "x3", but that text has no leading digits, so it
    // reads as 0.
    EXPECT_EQ(d.integerForKey("NestoraAdoptLimit"), 0);
    EXPECT_FALSE(d.hasObject("Dangling"));
    EXPECT_FALSE(d.hasObject("NestoraLogFile"));
    EXPECT_EQ(d.stringForKey("NestoraLogFile"), std::nullopt);
    // Writes go to the persistent domain; the command line still wins while it is given.
    d.setBool("NestoraWelcome", true);
    // setBool stores "YES" in the store, yet the "NO" given on the command line still hides it.
    EXPECT_EQ(store->value("NestoraWelcome"), "YES");
    EXPECT_FALSE(d.boolForKey("NestoraWelcome"));
}

}  // namespace
}  // namespace nestora
