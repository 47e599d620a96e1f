// What the platform asks of the system's services, seen through the module that the process
// loads after its first frame (module.h): the keychain (keychain.h, QtKeychain), position reports
// (positioning.h, Qt Positioning) and the photos made from the desktop's pictures
// (photo_import.h, with libpng and libexif for a PNG's orientation).
#pragma once

#include "photo_import.h"

#include "engine/platform.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qtplatform {

struct PositionSource;

using Deliver = std::function<void(std::function<void()>)>;
using Log = std::function<void(std::string_view)>;

// The one secret kept on the phone; see keychain.h.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual void read(const std::string& key, std::function<void(const engine::SecretRead&)> done) = 0;
    virtual void write(const std::string& key, const std::string& value, std::function<void(bool)> done) = 0;
    virtual void remove(const std::string& key, std::function<void(bool)> done) = 0;
};

// Position reports from a source; see positioning.h.
class PositionReports {
public:
    using Listener = std::function<void(const engine::PositionReport&)>;

    virtual ~PositionReports() = default;
    virtual void setSource(PositionSource source) = 0;
    virtual void start(Listener listener) = 0;
    virtual void stop() = 0;
};

struct Services {
    std::unique_ptr<SecretStore> (*makeKeychain)(QString service, Deliver deliver);
    std::unique_ptr<PositionReports> (*makePositioning)(Deliver deliver, Log log);
    PhotoImport (*importPhoto)(const std::filesystem::path& source, const std::filesystem::path& target);
};

// The module's one entry point.
using GetServices = const Services* (*)();
inline constexpr const char* kGetServices = "orvaniServices";

}  // namespace qtplatform
