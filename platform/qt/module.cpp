#include "module.h"

#include <dlfcn.h>

#include <system_error>

namespace qtplatform {

Module::Module(std::filesystem::path builtFile, std::string entryName)
    : builtFile_(std::move(builtFile)), entryName_(std::move(entryName)) {}

Module::~Module() {
    std::lock_guard lock(mutex_);
    if (loaded_.valid()) loaded_.wait();
}

std::filesystem::path Module::locate(const std::filesystem::path& builtFile) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = executable.parent_path() / builtFile.filename();
        if (std::filesystem::is_regular_file(beside, error)) return beside;
    }
    return builtFile;
}

Module::Loaded Module::load(const std::filesystem::path& builtFile, const std::string& entryName) {
    const std::filesystem::path file = locate(builtFile);
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        return {nullptr, "cannot load " + file.string() + ": " + (why ? why : "unknown error")};
    }
    void* entry = dlsym(module, entryName.c_str());
    if (!entry) return {nullptr, file.string() + " has no " + entryName};
    return {entry, {}};
}

void Module::loadInBackground() {
    std::lock_guard lock(mutex_);
    if (loaded_.valid()) return;
    loaded_ = std::async(std::launch::async, &Module::load, builtFile_, entryName_).share();
}

void* Module::entry(std::string& error) {
    std::shared_future<Loaded> loaded;
    {
        std::lock_guard lock(mutex_);
        if (!loaded_.valid()) loaded_ = std::async(std::launch::deferred, &Module::load, builtFile_, entryName_).share();
        loaded = loaded_;
    }
    const Loaded& result = loaded.get();
    if (!result.entry) error = result.error;
    return result.entry;
}

}  // namespace qtplatform
