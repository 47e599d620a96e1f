// Fuzz target: one input is the bytes a client sends on one connection (any number of requests,
// well-formed or not), fed through the same connection code as the server's, without TLS, to a
// stand-in with the demo data. Its replies are dropped; what counts is that nothing crashes,
// leaks or misbehaves under the sanitizers.

#include "http_session.h"
#include "seed.h"
#include "server.h"

#include <boost/beast/_experimental/test/stream.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace standin;
using TestStream = boost::beast::test::stream;

struct Harness {
    std::filesystem::path folder;
    std::unique_ptr<Server> server;
    std::unique_ptr<SessionShared> shared;
    boost::asio::io_context io{1};
};

Harness& harness() {
    static Harness* made = [] {
        auto* h = new Harness;
        std::string pattern = (std::filesystem::temp_directory_path() / "standin-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        h->folder = pattern;
        ServerSettings settings;
        settings.data_dir = h->folder;
        // The key the seed corpus uses.
        settings.service_key = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
        settings.log_sink = [](std::string_view) {};
        std::string error;
        h->server = Server::open(settings, error);
        if (!h->server) std::abort();
        seed_demo(h->server->store(), h->server->pictures(), built_in_demo_pins());
        h->shared.reset(new SessionShared{h->server->service(), settings.limits});
        std::atexit([] { std::filesystem::remove_all(harness().folder); });
        return h;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = harness();
    TestStream client_side(h.io, std::string_view(reinterpret_cast<const char*>(data), size));
    TestStream peer(h.io);
    client_side.connect(peer);
    // Reads see the end of the connection once the input is used up; replies go to `peer`.
    client_side.close_remote();
    std::make_shared<Session<TestStream>>(*h.shared, "127.0.0.1", nullptr, std::move(client_side))->start();
    h.io.restart();
    h.io.run();
    return 0;
}
