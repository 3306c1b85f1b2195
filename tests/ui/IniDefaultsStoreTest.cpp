// The INI-file defaults store: values survive a new store on the same file, odd text comes back
// unchanged, and a damaged file is read without failing.
#include "platform/qt/IniDefaultsStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace nestora {
namespace {

class IniDefaultsStoreTest : public ::testing::Test {
  protected:
    // Paths inside a temporary directory that is removed along with the fixture, so the tests
    // never see each other's files.
    std::string path(const char* name) { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(IniDefaultsStoreTest, ValuesRoundTripThroughTheFile) {
    // The folder does not exist yet, as on a first run.
    const std::string file = path("Nestora/Nestora.ini");
    // Values that clash with INI syntax: list commas, equals signs, comment markers, padding,
    // newlines, non-ASCII text, quotes and backslashes, percent signs and a section header. Each
    // one must read back unchanged.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"NestoraWelcomeShown", "YES"},
        {"List", "a, b"},
        {"Equals", "x=y"},
        {"Comment", "; not a comment # either"},
        {"Spaces", "  padded  "},
        {"Lines", "one\ntwo"},
        {"Unicode", "Zürich — 東京"},
        {"Empty", ""},
        {"Quotes", "say \"hi\" \\ back"},
        {"Percent", "100% %s"},
        {"Bracket", "[General]"},
    };
    {
        // The store lives in its own scope, so it is gone before the file is checked and reopened.
        IniDefaultsStore store(file);
        for (const auto& [key, value] : values)
            store.setValue(key, value);
        store.setValue("Gone", "soon");
        // A key that was set and then removed must be absent after reopening.
        store.remove("Gone");
    }
    ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
    IniDefaultsStore reopened(file);
    for (const auto& [key, value] : values)
        EXPECT_EQ(reopened.value(key), value) << key;
    EXPECT_EQ(reopened.value("Gone"), std::nullopt);
    EXPECT_EQ(reopened.value("NeverSet"), std::nullopt);
    EXPECT_EQ(reopened.value("nestorawelcomeshown"), std::nullopt) << "keys are case-sensitive";
    // A key is expected to match only by exact name, so an empty one must leave the other keys
    // alone.
    reopened.remove("");  // must not clear the whole file
    // Read through yet another store, so the result reflects the file on disk.
    EXPECT_EQ(IniDefaultsStore(file).value("NestoraWelcomeShown"), "YES");
}

TEST_F(IniDefaultsStoreTest, DamagedFilesReadWithoutFailing) {
    // Input a parser might choke on: stray control bytes and high bytes (the explicit length keeps
    // the embedded NUL), unclosed sections and quotes, empty keys, a raw @Variant value, and
    // 100000 brackets.
    const std::vector<std::string> contents = {
        std::string("\x00\xff\xfe garbage \x01\x02", 15),
        "[unterminated\nkey",
        "=novalue\n==\n[]\n",
        "Key = \"unterminated quote\n",
        "Key = @Variant(\\0\\0\\0\\x7f\\xff)\n",
        std::string(100000, '['),
    };
    int n = 0;
    for (const std::string& text : contents) {
        // Each text goes into its own file: bad0.ini, bad1.ini, and so on.
        const std::string file = path(("bad" + std::to_string(n++) + ".ini").c_str());
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        f.close();

        IniDefaultsStore store(file);
        (void)store.value("Key");  // any answer will do, as long as there is one
        // Writing and then reading a new key must work whatever the file held before.
        store.setValue("Fresh", "value");
        // n has already been incremented, so the message gives the case number counting from 1.
        EXPECT_EQ(store.value("Fresh"), "value") << n;
    }
}

TEST_F(IniDefaultsStoreTest, HandWrittenListReadsAsWritten) {
    const std::string file = path("hand.ini");
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file as a person might write it, with a [General] section and an unquoted comma. The value
    // must come back as the raw string, not split into a list.
    f.write("[General]\nNestoraLogFile=/tmp/a, b\nNestoraWelcome=NO\n");
    f.close();
    IniDefaultsStore store(file);
    EXPECT_EQ(store.value("NestoraLogFile"), "/tmp/a, b");
    EXPECT_EQ(store.value("NestoraWelcome"), "NO");
}

// An absolute XDG directory is used as given. A relative, empty or unset one falls back to the
// home directory's .config. With no usable home there is no path.
TEST(IniDefaultsStorePath, FollowsTheXdgRules) {
    const struct {
        const char* xdg;
        const char* home;
        std::optional<std::string> expected;
    } cases[] = {
        {"/x/cfg", "/h", "/x/cfg/Nestora/Nestora.ini"},
        {"relative/cfg", "/h", "/h/.config/Nestora/Nestora.ini"},
        {"", "/h", "/h/.config/Nestora/Nestora.ini"},
        {nullptr, "/h", "/h/.config/Nestora/Nestora.ini"},
        {nullptr, "", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    // Null pointers print as "(unset)", because streaming a null char pointer is undefined.
    for (const auto& c : cases)
        EXPECT_EQ(IniDefaultsStore::defaultPath(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

}  // namespace
}  // namespace nestora
