// Modules loaded after the first frame: a module that is missing or is not what it claims to be
// is a clear error for its caller, never a crash; one found next to the executable is preferred
// to where the build put it.
#include "platform/qt/module.h"
#include "platform/qt/services.h"
#include "platform/qt/transfers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using qtplatform::Module;

struct Broken {
    const char* what;
    std::filesystem::path file;
    const char* entry;
    const char* said;
};

TEST(Module, AModuleThatCannotBeLoadedOrHasNoEntryPointSaysWhichFileAndWhy) {
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "liborvani-nowhere.so";
    const std::filesystem::path notAModule = std::filesystem::path(ORVANI_SOURCE_DIR) / "README.md";
    const Broken cases[] = {
        {"missing", missing, qtplatform::kGetServices, "cannot load"},
        {"no shared object", notAModule, qtplatform::kGetServices, "cannot load"},
        {"another module's entry", ORVANI_NETWORK_MODULE, qtplatform::kGetServices, "has no orvaniServices"},
    };
    for (const Broken& broken : cases) {
        SCOPED_TRACE(broken.what);
        Module module(broken.file, broken.entry);
        module.loadInBackground();
        std::string error;
        EXPECT_EQ(module.entry(error), nullptr);
        EXPECT_NE(error.find(broken.said), std::string::npos) << error;
        EXPECT_NE(error.find(broken.file.filename().string()), std::string::npos) << error;
        // Asked again, the answer is the same and nothing is loaded twice.
        std::string again;
        EXPECT_EQ(module.entry(again), nullptr);
        EXPECT_EQ(again, error);
    }
}

TEST(Module, ThreadsThatAskAtOnceAllGetTheOneEntryPoint) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "loading in the background" : "loaded at the first use");
        Module module(ORVANI_SERVICES_MODULE, qtplatform::kGetServices);
        if (background) module.loadInBackground();
        std::vector<void*> found(4, nullptr);
        std::vector<std::thread> threads;
        for (void*& entry : found)
            threads.emplace_back([&module, &entry] {
                std::string error;
                entry = module.entry(error);
            });
        for (std::thread& thread : threads) thread.join();
        ASSERT_NE(found.front(), nullptr);
        for (void* entry : found) EXPECT_EQ(entry, found.front());
        const auto* services = reinterpret_cast<qtplatform::GetServices>(found.front())();
        ASSERT_NE(services, nullptr);
        EXPECT_NE(services->makeKeychain, nullptr);
        EXPECT_NE(services->makePositioning, nullptr);
        EXPECT_NE(services->importPhoto, nullptr);
    }
}

TEST(Module, AModuleNextToTheExecutableIsPreferredToTheBuiltOne) {
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path built = std::filesystem::path(ORVANI_SOURCE_DIR) / "nowhere" / "liborvani-beside-test.so";
    EXPECT_EQ(Module::locate(built), built);
    const std::filesystem::path beside = executable.parent_path() / built.filename();
    std::filesystem::copy_file(ORVANI_SERVICES_MODULE, beside, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(Module::locate(built), beside);
    Module module(built, qtplatform::kGetServices);
    std::string error;
    EXPECT_NE(module.entry(error), nullptr) << error;
    std::filesystem::remove(beside);
}

}  // namespace
