// The updater and the factory that makes it. Only a path that has checked for a configured feed
// may ask the factory, so a build without a feed never creates one.
#pragma once

#include <memory>
#include <optional>

namespace nestora {

class Updater {
  public:
    virtual ~Updater() = default;
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() = 0;
    // Seconds since 1970 of the last check, absent when there was none.
    virtual std::optional<double> lastUpdateCheckDate() = 0;
};

class UpdaterFactory {
  public:
    virtual ~UpdaterFactory() = default;
    virtual std::unique_ptr<Updater> create(bool startingUpdater) = 0;
};

}  // namespace nestora
