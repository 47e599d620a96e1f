// Parts of the platform that live in modules of their own, loaded after the first frame: HTTPS
// (liborvani-network.so: libcurl, OpenSSL and the two dozen libraries they bring) and the
// system's services (liborvani-services.so: the keychain, positioning, the photos' EXIF). Linked
// to the executable, their libraries would be loaded and relocated before main, which costs more
// than the whole splash frame does after it. A module is loaded on a thread of its own once the
// first frame is up (loadInBackground), or at its first use, whichever comes first.
//
// The module is looked for next to the executable first (a build folder copied elsewhere), then
// where the build put it.
#pragma once

#include <filesystem>
#include <future>
#include <mutex>
#include <string>

namespace qtplatform {

class Module {
public:
    Module(std::filesystem::path builtFile, std::string entryName);
    // Waits for a load under way. The module itself stays loaded to the end of the process: what
    // it made may outlive this.
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Starts loading on a thread of its own; nothing when it is loading or loaded already.
    void loadInBackground();
    // The module's entry point, loading it first when need be (waiting for a load under way);
    // null, with `error` saying which file and why, when it cannot be loaded. Any thread.
    void* entry(std::string& error);

    // The file that is loaded: next to the executable when there is one there, else builtFile.
    static std::filesystem::path locate(const std::filesystem::path& builtFile);

private:
    struct Loaded {
        void* entry = nullptr;
        std::string error;
    };
    static Loaded load(const std::filesystem::path& file, const std::string& entryName);

    std::filesystem::path builtFile_;
    std::string entryName_;
    std::mutex mutex_;
    std::shared_future<Loaded> loaded_;
};

}  // namespace qtplatform
