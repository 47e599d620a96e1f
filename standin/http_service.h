// What the HTTP layer asks of the service it carries, and the limits it holds every
// connection to. The layer (http_session.h, http_server.h) never looks into a request beyond
// its head; the service decides from the head alone whether a body may be read at all.
#pragma once

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

using RequestHead = boost::beast::http::request_header<>;
using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

struct HttpReply {
    unsigned status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // The connection ends after this reply (a refusal made before the body was read).
    bool close = false;
    // The answer to a HEAD: no body is sent, and Content-Length is the size the GET's body has.
    std::optional<std::uint64_t> head_of;
};

// The service's verdict on a request head: a body of at most `body_limit` bytes may be read,
// or `refusal` is the answer and the body is never read. A `heavy` request (one that decodes
// a picture, say) runs on workers of its own, so that a crowd of them cannot hold up the rest.
struct HeadVerdict {
    std::optional<HttpReply> refusal;
    std::uint64_t body_limit = 0;
    bool heavy = false;
};

class HttpService {
public:
    virtual ~HttpService() = default;
    // On an I/O thread, before any byte of the body is read; must be quick.
    virtual HeadVerdict on_head(const RequestHead& head, const std::string& client) = 0;
    // On a worker thread (or the I/O thread when there are no workers), with the whole body.
    virtual HttpReply on_request(const HttpRequest& request, const std::string& client) = 0;
    // Answers the layer makes itself (head too large, broken request, no room for a body).
    virtual HttpReply on_transport_refusal(unsigned status, const RequestHead* head, const std::string& client) = 0;
};

struct HttpLimits {
    using Duration = std::chrono::steady_clock::duration;
    // From the accepted connection to the end of the TLS handshake.
    Duration handshake = std::chrono::seconds(10);
    // For the whole request head: from the connection's start (first request) or from the
    // first byte of a later request on a kept-alive connection.
    Duration head = std::chrono::seconds(10);
    // A kept-alive connection waits this long for the first byte of its next request.
    Duration idle = std::chrono::seconds(30);
    // A body gets this much plus the time its size takes at `body_rate` bytes per second.
    Duration body_base = std::chrono::seconds(30);
    std::uint64_t body_rate = 32 * 1024;
    Duration body_most = std::chrono::seconds(300);
    // Writing one reply.
    Duration write = std::chrono::seconds(120);
    std::uint32_t head_bytes = 16 * 1024;
    std::size_t connections_per_client = 2000;
    std::size_t connections = 10000;
    // Bytes of request bodies held in memory at once, over all connections.
    std::uint64_t body_budget = 64ull * 1024 * 1024;
};

// The shared count of body bytes held; a ticket returns its bytes when it is dropped.
class BodyBudget {
public:
    explicit BodyBudget(std::uint64_t total) : total_(total) {}

    class Ticket {
    public:
        Ticket() = default;
        Ticket(BodyBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        Ticket(Ticket&& other) noexcept : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
        Ticket& operator=(Ticket&& other) noexcept {
            release();
            budget_ = std::exchange(other.budget_, nullptr);
            bytes_ = other.bytes_;
            return *this;
        }
        ~Ticket() { release(); }
        void release() {
            if (budget_) budget_->held_ -= bytes_;
            budget_ = nullptr;
        }

    private:
        BodyBudget* budget_ = nullptr;
        std::uint64_t bytes_ = 0;
    };

    // A ticket for `bytes`, or nothing when they would not fit.
    std::optional<Ticket> take(std::uint64_t bytes) {
        std::uint64_t held = held_.load();
        do {
            if (bytes > total_ || held > total_ - bytes) return std::nullopt;
        } while (!held_.compare_exchange_weak(held, held + bytes));
        return Ticket(this, bytes);
    }

private:
    const std::uint64_t total_;
    std::atomic<std::uint64_t> held_{0};
};

}  // namespace standin
