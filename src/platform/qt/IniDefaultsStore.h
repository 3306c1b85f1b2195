// The persistent user-defaults domain as an INI file, by default Nestora/Nestora.ini in the XDG
// config folder.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/UserDefaults.h"

class QSettings;

namespace nestora {

class IniDefaultsStore : public DefaultsStore {
  public:
    // The file at defaultPath().
    IniDefaultsStore();
    explicit IniDefaultsStore(const std::string& path);
    ~IniDefaultsStore() override;
    IniDefaultsStore(const IniDefaultsStore&) = delete;
    IniDefaultsStore& operator=(const IniDefaultsStore&) = delete;

    std::optional<std::string> value(const std::string& key) const override;
    void setValue(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

    const std::string& path() const { return path_; }

    // $XDG_CONFIG_HOME/Nestora/Nestora.ini when that is an absolute path (the XDG rule: relative
    // values are ignored), else $HOME/.config/Nestora/Nestora.ini; absent with neither.
    static std::optional<std::string> defaultPath(const char* xdgConfigHome, const char* home);
    // The same from this process's environment, falling back to Qt's idea of the home folder.
    static std::string defaultPath();

  private:
    std::string path_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace nestora
