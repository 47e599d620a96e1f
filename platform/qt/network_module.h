// The HTTP side of the platform lives in a module of its own (liborvani-network.so, see
// network_entry.cpp): libcurl and OpenSSL bring some two dozen libraries whose loading and
// relocation cost more before main than the whole splash frame does after it. The module is
// loaded on a thread of its own once the first frame is up (loadInBackground), or at the first
// request, whichever comes first.
#pragma once

#include "transfers.h"

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace qtplatform {

class NetworkModule {
public:
    explicit NetworkModule(std::filesystem::path file) : file_(std::move(file)) {}
    ~NetworkModule();
    NetworkModule(const NetworkModule&) = delete;
    NetworkModule& operator=(const NetworkModule&) = delete;

    // Starts loading on a thread of its own; nothing when it is loading or loaded already.
    void loadInBackground();
    // The transfers made by the module, loading it first when need be (waiting for a load under
    // way); nothing, with `error` saying why, when the module cannot be loaded.
    std::unique_ptr<Transfers> make(const TransfersSetup& setup, std::string& error);

private:
    struct Loaded {
        MakeTransfers make = nullptr;
        std::string error;
    };
    static Loaded load(const std::filesystem::path& file);

    std::filesystem::path file_;
    std::future<Loaded> loading_;
    std::optional<Loaded> loaded_;
};

}  // namespace qtplatform
