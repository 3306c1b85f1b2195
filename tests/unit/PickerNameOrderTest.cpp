// The order of application names in the picker: case never separates names, accents count only
// between names that otherwise tie, and any byte string has a place.
#include <gtest/gtest.h>

#include <string>

#include "picker/NameOrder.h"

namespace nestora {
namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(PickerNameOrder, ComparesLikeAListOfNamesReads) {
    const struct {
        std::string a;
        std::string b;
        int expected;
    } cases[] = {
        {"Alpha", "beta", -1},            // case-insensitive: not "B" < "a"
        {"beta", "Alpha", 1},             //
        {"Mail", "mail", 0},              // equal names keep the platform's order
        {"ÉCLAIR", "éclair", 0},          // folding beyond ASCII
        {"Éclair", "Eclipse", -1},        // accents do not push a name after "Z"
        {"Ärger", "Zeta", -1},            //
        {"Eclair", "Éclair", -1},         // but break a tie: the plain letter first
        {"Strasse", "Straße", -1},        // ß reads as ss, then ties break on the letter itself
        {"Straße", "Strasst", -1},        //
        {"Øre", "Oslo", -1},              // ø is an o: "ore" < "oslo"
        {"", "App", -1},                  // an absent name ("") comes first
        {"App", "App Store", -1},         // a prefix first
        {"_Tools", "Atom", -1},           // punctuation before letters
        {"~Tilde", "1Password", -1},      // punctuation before digits, whatever its code point
        {"7-Zip", "Acrobat", -1},         // digits before letters
        {"Zoom", "Ωmega", -1},            // Latin before other scripts
        {"ЯНДЕКС", "яндекс", 0},          // Cyrillic folds too
        {"Word \xff", "Word \xfe", 0},    // invalid bytes read alike
        {"Word \xff", "Word", 1},         //
        {"Word\xc3", "Word\xc3\xa9", 1},  // a cut-off sequence is not the letter it began
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(compareNames(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareNames(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

}  // namespace
}  // namespace nestora
