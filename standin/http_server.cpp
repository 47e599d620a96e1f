#include "http_server.h"

#include "http_session.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace standin {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;
using TlsSession = Session<ssl::stream<tcp::socket>>;

namespace {

// Open connections by client address; a slot gives its place back when dropped.
class ConnectionCount {
public:
    ConnectionCount(std::size_t per_client, std::size_t in_all) : per_client_(per_client), in_all_(in_all) {}

    // Indexing creates the client's entry at zero, so a refusal erases it again; otherwise the map
    // would keep addresses with nothing open. With a per-client cap of 2000, the 2001st open
    // connection gets a null slot.
    std::shared_ptr<void> take(const std::string& client) {
        std::lock_guard lock(mutex_);
        std::size_t& mine = by_client_[client];
        if (mine >= per_client_ || in_all_used_ >= in_all_) {
            if (mine == 0) by_client_.erase(client);
            return nullptr;
        }
        ++mine;
        ++in_all_used_;
        // The pointer only makes the slot test as non-null. The deleter ignores it and gives the
        // place back instead of deleting the counter, using its own copy of the address as key.
        return std::shared_ptr<void>(this, [this, client](void*) { give_back(client); });
    }

private:
    void give_back(const std::string& client) {
        std::lock_guard lock(mutex_);
        --in_all_used_;
        auto found = by_client_.find(client);
        if (found != by_client_.end() && --found->second == 0) by_client_.erase(found);
    }

    const std::size_t per_client_, in_all_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> by_client_;
    // Guarded by mutex_, and equal to the sum of the counts in by_client_.
    std::size_t in_all_used_ = 0;
};

}  // namespace

struct HttpServer::State {
    State(HttpService& service, const HttpServerSettings& settings)
        : settings(settings),
          tls(ssl::context::tls_server),
          count(settings.limits.connections_per_client, settings.limits.connections),
          tls_count(settings.limits.tls_connections, settings.limits.tls_connections),
          shared{service, settings.limits},
          acceptor(io),
          pause(io) {
        if (settings.workers > 0) {
            workers.emplace(settings.workers);
            shared.run_work = [this](std::function<void()> work) { net::post(*workers, std::move(work)); };
        }
        if (settings.workers > 0 && settings.heavy_workers > 0) {
            heavy_workers.emplace(settings.heavy_workers);
            shared.run_heavy_work = [this](std::function<void()> work) { net::post(*heavy_workers, std::move(work)); };
        }
    }

    void accept() {
        // Each socket gets its own strand, so one connection's handlers never run at the same time
        // although several threads run the context. The next accept starts only from this handler
        // or after the pause, so at most one is pending and acceptor and timer need no lock.
        acceptor.async_accept(net::make_strand(io), [this](error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted) return;
            if (ec) {
                // Out of file descriptors, say: try again shortly instead of spinning.
                pause.expires_after(std::chrono::milliseconds(50));
                return pause.async_wait([this](error_code waited) {
                    if (!waited) accept();
                });
            }
            admit(std::move(socket));
            accept();
        });
    }

    void admit(tcp::socket socket) {
        error_code ec;
        const auto peer = socket.remote_endpoint(ec);
        if (ec) return;
        std::string client = peer.address().to_string();
        auto slot = count.take(client);
        if (!slot) return;  // the socket closes as it goes out of scope
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<FirstByte>(*this, std::move(client), std::move(slot), std::move(socket))->wait();
    }

    // A new connection costs only its socket until its first byte comes: the TLS stream (tens
    // of kilobytes with its buffers) is made then. One that sends nothing is closed after
    // `first_byte`.
    struct FirstByte : std::enable_shared_from_this<FirstByte> {
        FirstByte(State& state, std::string client, std::shared_ptr<void> slot, tcp::socket socket)
            : state(state), client(std::move(client)), slot(std::move(slot)), socket(std::move(socket)),
              timer(this->socket.get_executor()) {}

        void wait() {
            timer.expires_after(state.settings.limits.first_byte);
            timer.async_wait([self = shared_from_this()](error_code ec) {
                if (!ec) self->socket.close(ec);
            });
            socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) {
                self->timer.cancel();
                if (ec || !self->socket.is_open()) return;
                // TLS connections are the costly ones: beyond their cap, one is closed at once.
                auto tls_slot = self->state.tls_count.take("tls");
                if (!tls_slot) return;
                auto slots = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
                    std::move(self->slot), std::move(tls_slot));
                std::make_shared<TlsSession>(self->state.shared, std::move(self->client), std::move(slots),
                                             std::move(self->socket), self->state.tls)
                    ->start();
            });
        }

        State& state;
        std::string client;
        std::shared_ptr<void> slot;
        tcp::socket socket;
        net::steady_timer timer;
    };

    // Connections still open at the end are dropped with the I/O context, and they use the
    // members declared before it.
    HttpServerSettings settings;
    ssl::context tls;
    ConnectionCount count;
    ConnectionCount tls_count;
    SessionShared shared;
    std::optional<net::thread_pool> workers;
    std::optional<net::thread_pool> heavy_workers;
    net::io_context io;
    tcp::acceptor acceptor;
    net::steady_timer pause;
    std::vector<std::thread> threads;
    bool stopped = false;
};

std::unique_ptr<HttpServer> HttpServer::open(HttpService& service, const HttpServerSettings& settings,
                                             std::string& error) {
    auto state = std::make_unique<State>(service, settings);
    error_code ec;
    state->tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                               ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                           ec);
    // OpenSSL's record buffers are freed while a connection is idle (a kept-alive one, say).
    SSL_CTX_set_mode(state->tls.native_handle(), SSL_MODE_RELEASE_BUFFERS);
    if (!ec) state->tls.use_certificate_chain_file(settings.certificate.string(), ec);
    if (!ec) state->tls.use_private_key_file(settings.private_key.string(), ssl::context::pem, ec);
    if (ec) {
        error = "cannot load the server certificate " + settings.certificate.string() + ": " + ec.message();
        return nullptr;
    }
    return std::unique_ptr<HttpServer>(new HttpServer(std::move(state)));
}

HttpServer::HttpServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

HttpServer::~HttpServer() { stop(); }

std::optional<int> HttpServer::bind(int port, std::string& error) {
    const std::string& address = state_->settings.address;
    error_code ec;
    const auto ip = net::ip::make_address_v4(address, ec);
    if (ec) {
        error = "cannot listen on " + address + ": not an IPv4 address";
        return std::nullopt;
    }
    const tcp::endpoint where(ip, static_cast<unsigned short>(port));
    auto& acceptor = state_->acceptor;
    acceptor.open(where.protocol(), ec);
    // Only SO_REUSEADDR: a second stand-in on a taken port must fail, not share it.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(where, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " +
                (ec == net::error::address_in_use ? std::string("the port is already in use") : ec.message());
        acceptor.close(ec);
        return std::nullopt;
    }
    return acceptor.local_endpoint().port();
}

void HttpServer::start() {
    // The accept must be pending before the threads start: run() returns at once when the context
    // has no work.
    state_->accept();
    for (std::size_t i = 0; i < std::max<std::size_t>(1, state_->settings.io_threads); ++i)
        state_->threads.emplace_back([this] { state_->io.run(); });
}

void HttpServer::stop() {
    if (state_->stopped) return;
    state_->stopped = true;
    state_->io.stop();
    for (auto& thread : state_->threads) thread.join();
    // Work already running finishes; its reply goes to a stopped context and is dropped.
    if (state_->workers) state_->workers->join();
    if (state_->heavy_workers) state_->heavy_workers->join();
}

}  // namespace standin
