/*
 * Keeps the callback of the request sent last and completes it with a body the benchmark supplies,
 * so no network is involved.
 */
#include "bench_platform.h"

#include "engine/engine.h"

namespace bench {

bool BenchPlatform::waiting(const std::string& operation) const { return done_ && url_.ends_with("/" + operation); }

void BenchPlatform::answer(const std::string& body) {
    // Emptied before the reply is dispatched, so that a new request sent from within the callback
    // can store its own.
    auto done = std::move(done_);
    done_ = nullptr;
    engine().dispatch([&] { done({.completed = true, .status = 200, .hasBody = true, .body = body}); });
}

void BenchPlatform::request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)>,
                            std::function<void(const engine::HttpResponse&)> done) {
    url_ = std::move(request.url);
    done_ = std::move(done);
}

}  // namespace bench
