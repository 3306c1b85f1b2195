// The build's information keys ("CFBundleShortVersionString", "CFBundleVersion", "CFBundleName",
// "NSHumanReadableCopyright", "SUFeedURL"), fixed at build time.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace nestora {

class BundleInfo {
  public:
    BundleInfo() = default;
    explicit BundleInfo(std::map<std::string, std::string> values) : values_(std::move(values)) {}

    // The values this build was configured with.
    static BundleInfo fromBuild();

    std::optional<std::string> objectForInfoDictionaryKey(const std::string& key) const {
        auto it = values_.find(key);
        if (it == values_.end())
            return std::nullopt;
        return it->second;
    }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace nestora
