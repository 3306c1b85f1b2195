// User defaults: an argument domain ("-Key value" pairs from the command line) searched before a
// persistent domain. Values are text; the readers apply the usual conversions, so a malformed
// value reads as false or 0 and never fails.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nestora {

// Where persistent values live (an INI file in the real program, memory in tests).
class DefaultsStore {
  public:
    virtual ~DefaultsStore() = default;
    virtual std::optional<std::string> value(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const std::string& value) = 0;
    virtual void remove(const std::string& key) = 0;
};

class MemoryDefaultsStore : public DefaultsStore {
  public:
    std::optional<std::string> value(const std::string& key) const override;
    void setValue(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

  private:
    std::map<std::string, std::string> values_;
};

class UserDefaults {
  public:
    explicit UserDefaults(std::shared_ptr<DefaultsStore> persistent,
                          std::map<std::string, std::string> arguments = {});

    // The argument domain of a command line: every "-Key value" pair; a "-Key" with no value
    // after it, and arguments not starting with "-", are ignored.
    static std::map<std::string, std::string> parseArguments(const std::vector<std::string>& args);

    bool hasObject(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Leading blanks and a sign are skipped, then zeros; true when the next character is one of
    // Y, y, T, t or a digit 1-9 ("YES", "true", "1" are true; "NO", "false", "0", "" are false).
    bool boolForKey(const std::string& key) const;
    // Leading blanks, an optional sign, then the digits that follow; anything else reads 0.
    // Saturates instead of overflowing.
    long long integerForKey(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    void removeObject(const std::string& key);

    static bool parseBool(const std::string& text);
    static long long parseInteger(const std::string& text);

  private:
    std::shared_ptr<DefaultsStore> persistent_;
    std::map<std::string, std::string> arguments_;
};

}  // namespace nestora
