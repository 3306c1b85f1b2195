// User defaults in an INI file through QSettings. Values are kept as text; a hand-edited value
// that QSettings reads as a list or another type is turned back into text where possible.
#include "platform/qt/IniDefaultsStore.h"

#include <QDir>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdlib>

namespace nestora {

namespace {

constexpr const char* relativeFile = "/Nestora/Nestora.ini";

QString qtKey(const std::string& key) {
    return QString::fromStdString(key);
}

}  // namespace

std::optional<std::string> IniDefaultsStore::defaultPath(const char* xdgConfigHome,
                                                         const char* home) {
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + relativeFile;
    if (home && home[0] != '\0')
        return std::string(home) + "/.config" + relativeFile;
    return std::nullopt;
}

std::string IniDefaultsStore::defaultPath() {
    if (auto path = defaultPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")))
        return *path;
    return QDir::homePath().toStdString() + "/.config" + relativeFile;
}

IniDefaultsStore::IniDefaultsStore() : IniDefaultsStore(defaultPath()) {}

IniDefaultsStore::IniDefaultsStore(const std::string& path)
    : path_(path),
      settings_(std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat)) {
    // Keys are case-sensitive as in the defaults domain, and nothing falls back to another file.
    settings_->setFallbacksEnabled(false);
}

IniDefaultsStore::~IniDefaultsStore() = default;

std::optional<std::string> IniDefaultsStore::value(const std::string& key) const {
    if (key.empty())
        return std::nullopt;
    const QVariant v = settings_->value(qtKey(key));
    if (!v.isValid())
        return std::nullopt;
    // An unquoted "a, b" in the file reads back as a list; give the text as written.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", ")).toStdString();
    if (!v.canConvert<QString>())
        return std::nullopt;
    return v.toString().toStdString();
}

void IniDefaultsStore::setValue(const std::string& key, const std::string& value) {
    if (key.empty())
        return;
    settings_->setValue(qtKey(key), QString::fromStdString(value));
    // Written at once: the program may be ended without running its destructors.
    settings_->sync();
}

void IniDefaultsStore::remove(const std::string& key) {
    // An empty key would make QSettings remove every key.
    if (key.empty())
        return;
    settings_->remove(qtKey(key));
    settings_->sync();
}

}  // namespace nestora
