// What the HTTP layer asks of the service it carries, and the limits it holds every
// connection to. The layer (http_session.h, http_server.h) never looks into a request beyond
// its head; the service decides from the head alone whether a body may be read at all.
#pragma once

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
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
    // From the accepted connection to its first byte: a connection that sends nothing is closed.
    Duration first_byte = std::chrono::seconds(3);
    // From the accepted connection to the end of the TLS handshake.
    Duration handshake = std::chrono::seconds(10);
    // For the whole request head: from the connection's start (first request) or from the
    // first byte of a later request on a kept-alive connection.
    Duration head = std::chrono::seconds(10);
    // A kept-alive connection waits this long for the first byte of its next request.
    Duration idle = std::chrono::seconds(30);
    // A body must keep coming: in every `body_window` at least `body_min_rate` bytes a second
    // (or all that is left), and whole within `body_most`.
    Duration body_window = std::chrono::seconds(10);
    std::uint64_t body_min_rate = 4 * 1024;
    Duration body_most = std::chrono::seconds(300);
    // How long a body may wait for room in the body budget before 503.
    Duration body_room_wait = std::chrono::seconds(10);
    // Writing one reply.
    Duration write = std::chrono::seconds(120);
    std::uint32_t head_bytes = 16 * 1024;
    // One phone opens a handful; the cap is far above that and keeps one address from many.
    std::size_t connections_per_client = 256;
    std::size_t connections = 10000;
    // Connections past their first byte, with TLS and its buffers (some 80 KB each), at once.
    std::size_t tls_connections = 2500;
    // Bytes of request bodies held in memory at once, over all connections; by the connections
    // of one client address; and the part of it that heavy requests (uploads) leave to the
    // others. Bodies are counted as their bytes arrive, never by the size a head announces.
    std::uint64_t body_budget = 64ull * 1024 * 1024;
    std::uint64_t body_budget_per_client = 16ull * 1024 * 1024;
    std::uint64_t body_budget_kept_for_light = 8ull * 1024 * 1024;
};

// The shared count of body bytes held, in all and by client address. A ticket counts the
// bytes of one body as they arrive and gives them back when it is dropped; before reading on,
// a connection asks whether there is room. A read may take a ticket past the limits by what it
// brought (the connection's read size at most); the next read then waits. Of the bodies that
// wait for room in all, the first to wait reads on past the budget, so that one body always
// gets through and bodies that each hold a part cannot hold one another up for good: at most
// one body is held beyond the budget. A client past its own share waits in any case.
class BodyBudget {
public:
    BodyBudget(std::uint64_t total, std::uint64_t per_client, std::uint64_t kept_for_light)
        : total_(total), per_client_(per_client), kept_for_light_(std::min(kept_for_light, total / 8)) {}

    class Ticket {
    public:
        Ticket() = default;
        Ticket(BodyBudget* budget, std::string client, bool heavy, std::uint64_t number)
            : budget_(budget), client_(std::move(client)), heavy_(heavy), number_(number) {}
        Ticket(Ticket&& other) noexcept { *this = std::move(other); }
        Ticket& operator=(Ticket&& other) noexcept {
            release();
            budget_ = std::exchange(other.budget_, nullptr);
            client_ = std::move(other.client_);
            bytes_ = std::exchange(other.bytes_, 0);
            heavy_ = other.heavy_;
            number_ = other.number_;
            return *this;
        }
        ~Ticket() { release(); }

        void add(std::uint64_t bytes) {
            if (!budget_ || bytes == 0) return;
            budget_->add(client_, bytes);
            bytes_ += bytes;
        }
        bool room() const { return !budget_ || budget_->room(client_, heavy_, number_); }
        void release() {
            if (budget_) budget_->give_back(client_, bytes_, number_);
            budget_ = nullptr;
            bytes_ = 0;
        }

    private:
        BodyBudget* budget_ = nullptr;
        std::string client_;
        std::uint64_t bytes_ = 0;
        bool heavy_ = false;
        std::uint64_t number_ = 0;
    };

    // Heavy requests (uploads) leave `kept_for_light` to the others.
    Ticket ticket(std::string client, bool heavy) {
        std::lock_guard lock(mutex_);
        return Ticket(this, std::move(client), heavy, ++issued_);
    }

private:
    void add(const std::string& client, std::uint64_t bytes) {
        std::lock_guard lock(mutex_);
        held_ += bytes;
        by_client_[client] += bytes;
    }
    void give_back(const std::string& client, std::uint64_t bytes, std::uint64_t number) {
        std::lock_guard lock(mutex_);
        waiting_.erase(number);
        if (bytes == 0) return;
        held_ -= bytes;
        auto found = by_client_.find(client);
        if (found != by_client_.end() && (found->second -= bytes) == 0) by_client_.erase(found);
    }
    bool room(const std::string& client, bool heavy, std::uint64_t number) {
        std::lock_guard lock(mutex_);
        auto found = by_client_.find(client);
        if (found != by_client_.end() && found->second >= per_client_) return false;
        if (held_ < (heavy ? total_ - kept_for_light_ : total_)) {
            waiting_.erase(number);
            return true;
        }
        waiting_.insert(number);
        return *waiting_.begin() == number;
    }

    const std::uint64_t total_, per_client_, kept_for_light_;
    std::mutex mutex_;
    std::uint64_t held_ = 0;
    std::uint64_t issued_ = 0;
    std::unordered_map<std::string, std::uint64_t> by_client_;
    // Tickets waiting for room in all, by the order they began to wait.
    std::set<std::uint64_t> waiting_;
};

}  // namespace standin
