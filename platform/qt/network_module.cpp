/*
 * Loads the network module once, on a background thread or at the first make(), and keeps the
 * outcome in loaded_, so a failed load is not tried again.
 */
#include "network_module.h"

#include <dlfcn.h>

namespace qtplatform {

// The module stays loaded to the end of the process: the transfers it made may outlive this.
NetworkModule::~NetworkModule() {
    if (loading_.valid()) loading_.wait();
}

NetworkModule::Loaded NetworkModule::load(const std::filesystem::path& file) {
    // RTLD_NOW makes an unresolved function fail here instead of at its first call.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return {nullptr, dlerror()};
    auto* make = reinterpret_cast<MakeTransfers>(dlsym(module, kMakeTransfers));
    if (!make) return {nullptr, file.string() + " has no " + kMakeTransfers};
    return {make, {}};
}

void NetworkModule::loadInBackground() {
    if (loading_.valid() || loaded_) return;
    loading_ = std::async(std::launch::async, &NetworkModule::load, file_);
}

std::unique_ptr<Transfers> NetworkModule::make(const TransfersSetup& setup, std::string& error) {
    // get() empties loading_, which is why loadInBackground() looks at loaded_ as well.
    if (!loaded_) loaded_ = loading_.valid() ? loading_.get() : load(file_);
    if (!loaded_->make) {
        error = loaded_->error;
        return nullptr;
    }
    return std::unique_ptr<Transfers>(loaded_->make(setup));
}

}  // namespace qtplatform
