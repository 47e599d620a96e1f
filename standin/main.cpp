// orvani-standin: serves the Orvani operations on https://127.0.0.1:PORT until SIGINT or SIGTERM.

#include "options.h"
#include "seed.h"
#include "server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The key from the environment, else the one the build was given (CMake cache ORVANI_API_KEY).
std::string service_key() {
    const char* from_environment = std::getenv("ORVANI_SERVICE_KEY");
    return from_environment && *from_environment ? from_environment : ORVANI_API_KEY;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "orvani-standin: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = standin::parse_options(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "orvani-standin: %s\n\n%s", error.c_str(), standin::kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(standin::kUsage, stdout);
        return 0;
    }

    // SIGINT and SIGTERM are taken by sigwait below; blocked before any thread starts, so that
    // every thread inherits the mask and none is interrupted by them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Whatever the stand-in writes (database, pictures, keys) is the owner's only; so is its
    // log when standard error goes to a file, as the log holds the texts of the SMS messages.
    ::umask(077);
    struct stat error_file {};
    const bool log_to_file = ::fstat(STDERR_FILENO, &error_file) == 0 && S_ISREG(error_file.st_mode);
    if (log_to_file) ::fchmod(STDERR_FILENO, 0600);
    // Each open connection is a file descriptor: take all that the hard limit allows.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    standin::ServerSettings settings;
    settings.data_dir = options->data_dir;
    settings.certs_dir = options->certs_dir;
    settings.web_dir = options->web_dir;
    settings.address = options->address;
    settings.service_key = service_key();
    // A log file is rotated by size (log.h), so that a flood of requests cannot fill the disk.
    if (log_to_file) {
        char path[4096];
        const ssize_t length = ::readlink("/proc/self/fd/2", path, sizeof path - 1);
        if (length > 0 && path[0] == '/') {
            auto sink = standin::rotating_file(std::string(path, static_cast<std::size_t>(length)),
                                               standin::kLogFileBytes, standin::kLogFilesKept, true, error);
            if (!sink) return fail(error);
            settings.log_sink = std::move(*sink);
        }
    }
    if (settings.service_key.empty()) return fail("no service key (set ORVANI_SERVICE_KEY)");

    auto server = standin::Server::open(settings, error);
    if (!server) return fail(error);
    if (options->seed_demo) {
        try {
            bool seeded = standin::seed_demo(server->store(), server->pictures(), standin::built_in_demo_pins(),
                                             options->album_photos.value_or(standin::kDemoAlbumPhotos));
            server->log().line(seeded ? "demo data added" : "demo data already present");
        } catch (const std::exception& e) {
            return fail(std::string("cannot add the demo data: ") + e.what());
        }
    }
    auto port = server->bind(options->port, error);
    if (!port) return fail(error);
    if (!server->start()) return fail("the server could not start");

    std::printf("orvani-standin listening on https://%s:%d\n", options->address.c_str(), *port);
    std::fflush(stdout);

    int received = 0;
    sigwait(&stop_signals, &received);
    server->log().line(received == SIGINT ? "stopping (SIGINT)" : "stopping (SIGTERM)");
    server->stop();
    server.reset();
    return 0;
}
