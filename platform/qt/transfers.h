// What the platform asks of its HTTP side (network.h), seen through a module that the process
// loads after its first frame (module.h).
#pragma once

#include "engine/platform.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qtplatform {

class Transfers {
public:
    using Deliver = std::function<void(std::function<void()>)>;
    using Log = std::function<void(std::string_view)>;

    virtual ~Transfers() = default;

    virtual void request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                         std::function<void(const engine::HttpResponse&)> done) = 0;
    virtual void download(const std::string& url, const std::filesystem::path& target,
                          std::function<void(const engine::DownloadEvent&)> listener) = 0;
};

// What the module's factory is made with.
struct TransfersSetup {
    Transfers::Deliver deliver;
    Transfers::Log log;
    QString extraCaFile;
};

// The module's one entry point.
using MakeTransfers = Transfers* (*)(const TransfersSetup& setup);
inline constexpr const char* kMakeTransfers = "orvaniMakeTransfers";

}  // namespace qtplatform
