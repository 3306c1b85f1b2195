// Reading rules of user defaults, independent of where the values are stored.
#include "platform/UserDefaults.h"

#include <cctype>
#include <climits>

namespace nestora {

// Lookup copies the stored text out, so the caller never holds a reference into the map; an absent
// key gives nullopt.
std::optional<std::string> MemoryDefaultsStore::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void MemoryDefaultsStore::setValue(const std::string& key, const std::string& value) {
    values_[key] = value;
}

void MemoryDefaultsStore::remove(const std::string& key) {
    values_.erase(key);
}

// A null store is replaced by a fresh in-memory one, so persistent_ is never null; writes then
// last only as long as this object's store.
UserDefaults::UserDefaults(std::shared_ptr<DefaultsStore> persistent,
                           std::map<std::string, std::string> arguments)
    : persistent_(persistent ? std::move(persistent) : std::make_shared<MemoryDefaultsStore>()),
      arguments_(std::move(arguments)) {}

std::map<std::string, std::string> UserDefaults::parseArguments(
    const std::vector<std::string>& args) {
    std::map<std::string, std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Skips a lone "-" and any word without a leading dash; the key is the text after the dash
        // and the value is taken verbatim, even when it starts with "-". Example: {"-A", "1", "x",
        // "-B"} gives A=1, skips "x" and stops at the trailing "-B". A repeated key keeps its last
        // value.
        if (a.size() < 2 || a[0] != '-')
            continue;
        if (i + 1 >= args.size())
            break;
        out[a.substr(1)] = args[i + 1];
        ++i;
    }
    return out;
}

bool UserDefaults::hasObject(const std::string& key) const {
    return stringForKey(key).has_value();
}

// The argument domain is searched first, so a command-line value hides a stored one; the setters
// below write only the persistent store, so a value they set stays hidden while that argument is
// present.
std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    if (auto it = arguments_.find(key); it != arguments_.end())
        return it->second;
    return persistent_->value(key);
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto v = stringForKey(key);
    return v && parseBool(*v);
}

long long UserDefaults::integerForKey(const std::string& key) const {
    auto v = stringForKey(key);
    return v ? parseInteger(*v) : 0;
}

void UserDefaults::setBool(const std::string& key, bool value) {
    persistent_->setValue(key, value ? "YES" : "NO");
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
    persistent_->setValue(key, value);
}

void UserDefaults::removeObject(const std::string& key) {
    persistent_->remove(key);
}

bool UserDefaults::parseBool(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Zeros are skipped so the deciding character is the first nonzero one: "007" is true through
    // '7', while "00" and "-0" run out of text and are false.
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    char c = text[i];
    // Only this one character counts: "yes" and "ture" are true, "Nope" is false.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

long long UserDefaults::parseInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int d = text[i] - '0';
        // v*10+d fits exactly when v <= (LLONG_MAX-d)/10. For "-9223372036854775808", v is
        // 922337203685477580 at the last digit 8 and the bound is 922337203685477579, so it
        // saturates to LLONG_MIN, which is the exact value anyway.
        if (v > (LLONG_MAX - d) / 10)
            return negative ? LLONG_MIN : LLONG_MAX;
        v = v * 10 + d;
    }
    // Reading stops at the first non-digit, so "12abc" reads 12 and "abc" reads 0.
    return negative ? -v : v;
}

}  // namespace nestora
