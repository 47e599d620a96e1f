// One connection of the HTTP layer: TLS handshake, then request after request until either
// side ends it. Nothing here blocks a thread: every step is an asynchronous operation under
// one deadline timer, so a connection that stalls at any step costs only its memory and is
// closed when its deadline passes. The head is read first and shown to the service, which
// decides whether the body may be read; a refusal ends the connection without reading it.
//
// `Stream` is a TLS stream over TCP in the server, or an in-memory stream (fuzzing); both
// end with `close` on their lowest layer.
#pragma once

#include "http_service.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace standin {

// What every connection shares: the service, the limits, the body budget, and where the
// service's work runs (a worker pool, and one for heavy work; the connection's own executor
// when unset).
struct SessionShared {
    HttpService& service;
    HttpLimits limits;
    BodyBudget budget{limits.body_budget, limits.body_budget_per_client, limits.body_budget_kept_for_light};
    std::function<void(std::function<void()>)> run_work;
    std::function<void(std::function<void()>)> run_heavy_work;
};

template <class Stream>
inline constexpr bool kIsTls = false;
template <class Next>
inline constexpr bool kIsTls<boost::asio::ssl::stream<Next>> = true;

template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    // `slot` is held for the connection's life (the per-client count, say); the stream is
    // made from `stream_args`.
    template <class... StreamArgs>
    Session(SessionShared& shared, std::string client, std::shared_ptr<void> slot, StreamArgs&&... stream_args)
        : stream_(std::forward<StreamArgs>(stream_args)...),
          timer_(stream_.get_executor()),
          shared_(shared),
          client_(std::move(client)),
          slot_(std::move(slot)) {}

    void start() {
        boost::asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->begin(); });
    }

private:
    using error_code = boost::system::error_code;
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
    static constexpr bool kOverTcp =
        std::is_same_v<std::remove_cvref_t<decltype(boost::beast::get_lowest_layer(std::declval<Stream&>()))>,
                       boost::asio::ip::tcp::socket>;

    void begin() {
        if constexpr (kIsTls<Stream>) {
            arm(shared_.limits.handshake);
            stream_.async_handshake(boost::asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](error_code ec) {
                                        if (ec) return self->close();
                                        self->wait_for_request(true);
                                    });
        } else {
            wait_for_request(true);
        }
    }

    // The first request's head must be whole within `head` of the start; a later one gets
    // `idle` for its first byte and then `head` for the rest.
    void wait_for_request(bool first) {
        arm(first ? shared_.limits.head : shared_.limits.idle);
        if (buffer_.size() > 0) return read_head(first);
        buffer_.shrink_to_fit();
        stream_.async_read_some(buffer_.prepare(1024), [self = this->shared_from_this(), first](error_code ec,
                                                                                               std::size_t bytes) {
            if (ec) return self->close();
            self->buffer_.commit(bytes);
            self->read_head(first);
        });
    }

    void read_head(bool first) {
        if (!first) arm(shared_.limits.head);
        parser_.emplace();
        parser_->header_limit(shared_.limits.head_bytes);
        // The service sets the real limit once it has seen the head (`none` does not work here).
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        boost::beast::http::async_read_header(stream_, buffer_, *parser_,
                                              [self = this->shared_from_this()](error_code ec, std::size_t) {
                                                  self->on_head(ec);
                                              });
    }

    void on_head(error_code ec) {
        namespace http = boost::beast::http;
        if (ec == http::error::header_limit) return refuse_early(431, nullptr);
        if (ec == http::error::end_of_stream || ec == boost::asio::error::eof ||
            ec == boost::asio::error::operation_aborted || ec == boost::asio::ssl::error::stream_truncated)
            return close();
        if (ec) return refuse_early(400, nullptr);

        const RequestHead& head = parser_->get().base();
        HeadVerdict verdict = shared_.service.on_head(head, client_);
        if (verdict.refusal) return send(std::move(*verdict.refusal), head.version(), true);
        heavy_ = verdict.heavy;

        const auto length = parser_->content_length();
        if (length && *length > verdict.body_limit) return refuse_early(413, &head);
        const bool has_body = length ? *length > 0 : parser_->chunked();
        ticket_ = shared_.budget.ticket(client_, heavy_);
        parser_->body_limit(verdict.body_limit);
        if (has_body && boost::beast::iequals(head[http::field::expect], "100-continue")) {
            auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_, head.version());
            arm(shared_.limits.write);
            return http::async_write(stream_, *go_on, [self = this->shared_from_this(), go_on](error_code ec, std::size_t) {
                if (ec) return self->close();
                self->start_body();
            });
        }
        start_body();
    }

    // The body is read in steps of at most kBodyReadMost bytes, each counted in the budget as
    // it arrives; a step waits while there is no room. The deadline is a window that must
    // bring enough bytes each time it passes.
    void start_body() {
        body_started_ = std::chrono::steady_clock::now();
        read_size_ = kBodyReadLeast;
        // What came with the head is counted first.
        ticket_.add(buffer_.size());
        if (!parse_body()) return;
        begin_window();
        read_body();
    }

    void begin_window() {
        window_bytes_ = 0;
        const auto& limits = shared_.limits;
        const double window_seconds = std::chrono::duration<double>(limits.body_window).count();
        const auto left = parser_->content_length_remaining();
        window_needs_ = std::min<std::uint64_t>(static_cast<std::uint64_t>(limits.body_min_rate * window_seconds),
                                                left ? *left : std::numeric_limits<std::uint64_t>::max());
        arm_then(limits.body_window, [](Session& self) { self.on_window_passed(); });
    }

    void on_window_passed() {
        if (window_bytes_ < window_needs_ || std::chrono::steady_clock::now() - body_started_ >= shared_.limits.body_most)
            return close();
        begin_window();
    }

    void read_body() {
        if (!ticket_.room()) return wait_for_room(std::chrono::steady_clock::now() + shared_.limits.body_room_wait);
        stream_.async_read_some(buffer_.prepare(read_size_), [self = this->shared_from_this()](error_code ec,
                                                                                              std::size_t bytes) {
            if (ec) return self->close();
            self->buffer_.commit(bytes);
            self->ticket_.add(bytes);
            self->window_bytes_ += bytes;
            // A body that comes fast is read in larger steps.
            if (bytes == self->read_size_) self->read_size_ = std::min(self->read_size_ * 2, kBodyReadMost);
            if (self->parse_body()) self->read_body();
        });
    }

    // Whether more of the body is to be read; otherwise the request has been served or refused.
    bool parse_body() {
        namespace http = boost::beast::http;
        while (buffer_.size() > 0 && !parser_->is_done()) {
            error_code ec;
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == http::error::need_more || (!ec && used == 0)) break;
            if (ec == http::error::body_limit) {
                refuse_early(413, &parser_->get().base());
                return false;
            }
            if (ec) {
                close();
                return false;
            }
        }
        if (!parser_->is_done()) return true;
        serve();
        return false;
    }

    // Room comes back as other bodies are served; past `until`, the request is turned away.
    void wait_for_room(std::chrono::steady_clock::time_point until) {
        if (std::chrono::steady_clock::now() >= until) return refuse_early(503, &parser_->get().base());
        arm_then(std::chrono::milliseconds(20), [until](Session& self) {
            if (self.ticket_.room()) {
                self.begin_window();
                return self.read_body();
            }
            self.wait_for_room(until);
        });
    }

    // The service runs on a worker; its reply comes back to this connection's executor.
    void serve() {
        timer_.cancel();
        auto request = std::make_shared<HttpRequest>(parser_->release());
        parser_.reset();
        auto work = [self = this->shared_from_this(), request]() mutable {
            HttpReply reply = self->shared_.service.on_request(*request, self->client_);
            const unsigned version = request->version();
            const bool keep_alive = request->keep_alive();
            request.reset();
            boost::asio::post(self->stream_.get_executor(),
                              [self, reply = std::move(reply), version, keep_alive]() mutable {
                                  self->ticket_.release();
                                  self->send(std::move(reply), version, !keep_alive);
                              });
        };
        const auto& run = heavy_ && shared_.run_heavy_work ? shared_.run_heavy_work : shared_.run_work;
        if (run) run(std::move(work));
        else boost::asio::post(stream_.get_executor(), std::move(work));
    }

    // A refusal made before the body: the connection ends after it.
    void refuse_early(unsigned status, const RequestHead* head) {
        send(shared_.service.on_transport_refusal(status, head, client_), head ? head->version() : 11, true);
    }

    void send(HttpReply reply, unsigned version, bool close_after) {
        namespace http = boost::beast::http;
        close_after = close_after || reply.close;
        auto response = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply.status),
                                                                              version, std::move(reply.body));
        if (!reply.content_type.empty()) response->set(http::field::content_type, reply.content_type);
        for (auto& [name, value] : reply.headers) response->set(name, value);
        response->keep_alive(!close_after);
        response->prepare_payload();
        if (reply.head_of) response->content_length(*reply.head_of);
        arm(shared_.limits.write);
        http::async_write(stream_, *response, [self = this->shared_from_this(), response, close_after](error_code ec,
                                                                                                    std::size_t) {
            if (ec || close_after) return self->finish();
            self->wait_for_request(false);
        });
    }

    // After a last reply: what the client still sends is read and dropped for a moment, so
    // that closing with unread bytes does not reset the connection before the client has read
    // the reply. The bytes are never decrypted or kept.
    void finish() {
        if constexpr (kOverTcp) {
            auto& socket = boost::beast::get_lowest_layer(stream_);
            error_code ignored;
            socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
            arm(std::chrono::seconds(2));
            drop_ = std::make_unique<char[]>(kDropBytes);
            drain();
        } else {
            close();
        }
    }

    void drain() {
        auto& socket = boost::beast::get_lowest_layer(stream_);
        socket.async_read_some(boost::asio::buffer(drop_.get(), kDropBytes), [self = this->shared_from_this()](error_code ec,
                                                                                           std::size_t bytes) {
            self->drained_ += bytes;
            if (ec || self->drained_ > kDrainMost) return self->close();
            self->drain();
        });
    }

    // One deadline at a time: a new one replaces the last. When it passes, the connection is
    // closed, or `then` runs.
    void arm(HttpLimits::Duration after) {
        arm_then(after, [](Session& self) { self.close(); });
    }
    void arm_then(HttpLimits::Duration after, std::function<void(Session&)> then) {
        timer_.expires_after(after);
        timer_.async_wait([self = this->shared_from_this(), generation = ++generation_, then = std::move(then)](error_code ec) {
            if (!ec && generation == self->generation_) then(*self);
        });
    }

    void close() {
        ++generation_;
        timer_.cancel();
        if constexpr (kOverTcp) {
            error_code ignored;
            boost::beast::get_lowest_layer(stream_).close(ignored);
        } else {
            boost::beast::get_lowest_layer(stream_).close();
        }
    }

    static constexpr std::size_t kDrainMost = 1024 * 1024;
    static constexpr std::size_t kBodyReadLeast = 1024;
    static constexpr std::size_t kBodyReadMost = 16 * 1024;
    static constexpr std::size_t kDropBytes = 4096;

    Stream stream_;
    boost::asio::steady_timer timer_;
    SessionShared& shared_;
    const std::string client_;
    std::shared_ptr<void> slot_;
    boost::beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    BodyBudget::Ticket ticket_;
    unsigned generation_ = 0;
    bool heavy_ = false;
    std::chrono::steady_clock::time_point body_started_;
    std::size_t read_size_ = kBodyReadLeast;
    std::uint64_t window_bytes_ = 0, window_needs_ = 0;
    std::size_t drained_ = 0;
    std::unique_ptr<char[]> drop_;
};

}  // namespace standin
