// orvani-bench-standin-attack: how a running stand-in holds up while every known attack runs at
// once, from client addresses of their own (127.0.0.2 and on; the normal requests come from
// 127.0.0.1):
// - crowds kept connected, each topped up whenever the stand-in drops a member: kept-alive
//   connections that sent one request and wait, connections that send their head one byte a
//   second, connections that never start TLS, and connections that sent nothing at all from
//   five addresses, as many as each address may open;
// - picture bombs, eight at a time over and over: a progressive JPEG of 2,090 scans and one of
//   7000 × 7000;
// - quota squatting: 100 uploads to another agent's shop, then that agent's own upload;
// - body starvation: seven upload heads of 9 MB and a JSON head of 1 MB without bodies, sent
//   again every few seconds, and an honest upload meanwhile;
// - one agent's token asking for OTPs from 40 addresses at once;
// - wrong PINs against another agent from ever new devices and addresses, whenever a lock
//   ends, while that agent's phone signs in now and then;
// - a flood of map tile requests that write the log;
// - a JPEG followed by 1 MB of HTML;
// - bursts of 64 bodies of 9 MB with a wrong key and 64 uploads of 8 MB.
// Meanwhile it times normal requests (each on a fresh connection, and all on one kept-alive
// connection) and samples the stand-in's resident memory. Then it measures the memory with
// 10,000 connections open. It prints figures only; bench/standin/attack.sh starts the stand-in
// and runs it.

#include "../common/options.h"

#include <utility>  // before Asio: its awaitable.hpp uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "jpeg_kit.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Just under the largest picture the stand-in takes, with the signature in front.
constexpr std::size_t kPictureBytes = 8 * 1024 * 1024 - 64 * 1024;

constexpr const char* kUsage =
    "usage: orvani-bench-standin-attack --port N --ca FILE --key KEY --pid PID --memid M --token T --shop ID\n"
    "                                   --victim MOBILE --victim-pin PIN --victim-shop ID\n"
    "                                   [--idle N] [--slow N] [--silent N] [--requests N] [--burst N]\n"
    "\n"
    "Against a running stand-in on 127.0.0.1:N (CA certificate FILE, service key KEY, process PID,\n"
    "a signed-in agent M/T and one of their shops ID, and a second agent MOBILE with PIN and shop\n"
    "to attack): runs every attack at once (see the source's head), keeping --idle kept-alive\n"
    "(default 1000), --slow slow-header (200) and --silent never-TLS (200) connections open, times\n"
    "--requests normal requests (1000) on fresh connections and on one kept-alive connection,\n"
    "sends --burst (64) bodies of 9 MB with a wrong key and as uploads, and prints the stand-in's\n"
    "memory, the answers to each attack and the share of PINs guessed per 30 days.\n";

struct Settings {
    int port = 0;
    std::string ca, key, memid, token, shop, victim, victim_pin, victim_shop;
    int pid = 0;
    int idle = 1000, slow = 200, silent = 200, requests = 1000, burst = 64;
};

std::optional<Settings> parse(int argc, char** argv, std::string& error) {
    Settings s;
    std::map<std::string, std::string*> texts{{"--ca", &s.ca}, {"--key", &s.key}, {"--memid", &s.memid},
                                              {"--token", &s.token}, {"--shop", &s.shop},
                                              {"--victim", &s.victim}, {"--victim-pin", &s.victim_pin},
                                              {"--victim-shop", &s.victim_shop}};
    std::map<std::string, int*> numbers{{"--port", &s.port},     {"--pid", &s.pid},       {"--idle", &s.idle},
                                        {"--slow", &s.slow},     {"--silent", &s.silent}, {"--requests", &s.requests},
                                        {"--burst", &s.burst}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool known = texts.count(arg) > 0 || numbers.count(arg) > 0;
        error = known ? bench::optionError(arg, i + 1 < argc, {arg}) : "unknown option " + arg;
        if (!error.empty()) return std::nullopt;
        const std::string value = argv[++i];
        if (auto text = texts.find(arg); text != texts.end()) {
            *text->second = value;
        } else if (auto number = numbers.find(arg); number != numbers.end()) {
            auto [end, rc] = std::from_chars(value.data(), value.data() + value.size(), *number->second);
            if (rc != std::errc{} || end != value.data() + value.size() || *number->second < 0) {
                error = arg + " takes a whole number";
                return std::nullopt;
            }
        } else {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    if (s.port == 0 || s.pid == 0 || s.ca.empty() || s.key.empty() || s.memid.empty() || s.token.empty() ||
        s.shop.empty() || s.victim.empty() || s.victim_pin.empty() || s.victim_shop.empty()) {
        error = "--port, --pid, --ca, --key, --memid, --token, --shop, --victim, --victim-pin and --victim-shop are needed";
        return std::nullopt;
    }
    return s;
}

// Resident memory of the stand-in in KiB ("VmRSS" or "VmHWM" of /proc/PID/status).
long memory_kib(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

struct Crowd {
    int open = 0;
    int dropped = 0;
};

std::string address(int last) { return "127.0.0." + std::to_string(last); }

// The answer's HTTP status and returnCode ("200/0000"), or what went wrong.
std::string outcome_of(const http::response<http::string_body>& response) {
    const auto code_at = response.body().find("\"returnCode\":\"");
    return std::to_string(response.result_int()) +
           (code_at == std::string::npos ? "" : "/" + response.body().substr(code_at + 14, 4));
}

// The wait a refusal names ("กรุณาลองใหม่อีกครั้งใน 24 ชั่วโมง"), in seconds; 0 when none.
long named_wait(const std::string& body) {
    const std::string lead = "อีกครั้งใน ";
    const auto at = body.find(lead);
    if (at == std::string::npos) return 0;
    const std::string rest = body.substr(at + lead.size());
    const long number = std::atol(rest.c_str());
    if (rest.find("ชั่วโมง") != std::string::npos && rest.find("ชั่วโมง") < 12) return number * 3600;
    if (rest.find("นาที") != std::string::npos && rest.find("นาที") < 12) return number * 60;
    return number;
}

std::string summary(const std::map<std::string, int>& counts) {
    std::string text;
    for (const auto& [what, count] : counts) text += " " + what + " ×" + std::to_string(count);
    return text.empty() ? " none" : text;
}

using Tls = ssl::stream<tcp::socket>;

// A TLS or TCP connection from a local address of its own.
net::awaitable<tcp::socket> connect_from(net::io_context& io, const tcp::endpoint& to, const std::string& from) {
    tcp::socket socket(io);
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(net::ip::make_address_v4(from), 0));
    co_await socket.async_connect(to, net::use_awaitable);
    socket.set_option(tcp::no_delay(true));
    co_return socket;
}

net::awaitable<std::unique_ptr<Tls>> connect_tls(net::io_context& io, ssl::context& tls, const tcp::endpoint& to,
                                                 const std::string& from) {
    auto stream = std::make_unique<Tls>(co_await connect_from(io, to, from), tls);
    SSL_set_tlsext_host_name(stream->native_handle(), "localhost");
    stream->set_verify_callback(ssl::host_name_verification("localhost"));
    co_await stream->async_handshake(ssl::stream_base::client, net::use_awaitable);
    co_return stream;
}

// The normal requests, timed on a thread and an event loop of their own, so that the attacks'
// work in this process does not count against the stand-in.
class Timing {
public:
    explicit Timing(const Settings& settings) : settings_(settings), tls_(ssl::context::tls_client) {
        tls_.load_verify_file(settings.ca);
        tls_.set_verify_mode(ssl::verify_peer);
        endpoint_ = tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(settings.port));
    }

    // Prints the figures of `settings.requests` requests on fresh connections, then on one
    // kept-alive connection; returns the p99 and failures of the fresh ones.
    std::pair<double, int> run() {
        net::io_context io(1);
        std::pair<double, int> fresh{};
        net::co_spawn(io, [&]() -> net::awaitable<void> {
            fresh = co_await time_requests(io, true);
            co_await time_requests(io, false);
        }, net::detached);
        io.run();
        return fresh;
    }

private:
    http::request<http::string_body> shop_list_request() {
        http::request<http::string_body> request{http::verb::post, "/apis/v1.0.3/myshoplist", 11};
        request.set(http::field::host, "localhost");
        request.set(http::field::authorization, settings_.key);
        request.set(http::field::content_type, "application/x-www-form-urlencoded");
        request.body() = "{\"memid\":\"" + settings_.memid + "\",\"token\":\"" + settings_.token + "\"}";
        request.prepare_payload();
        return request;
    }

    net::awaitable<std::pair<double, int>> time_requests(net::io_context& io, bool fresh_connections) {
        std::vector<double> millis;
        int failed = 0;
        std::unique_ptr<Tls> kept;
        for (int i = 0; i < settings_.requests; ++i) {
            const auto start = Clock::now();
            try {
                if (fresh_connections || !kept) kept = co_await connect_tls(io, tls_, endpoint_, "127.0.0.1");
                auto request = shop_list_request();
                co_await http::async_write(*kept, request, net::use_awaitable);
                boost::beast::flat_buffer buffer;
                http::response<http::string_body> response;
                co_await http::async_read(*kept, buffer, response, net::use_awaitable);
                if (response.result_int() != 200 || response.body().find("\"returnCode\":\"0000\"") == std::string::npos)
                    ++failed;
                else
                    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            } catch (const std::exception&) {
                ++failed;
                kept.reset();
            }
            if (fresh_connections) kept.reset();
        }
        std::sort(millis.begin(), millis.end());
        auto at = [&](double share) {
            return millis.empty() ? -1.0 : millis[std::min(millis.size() - 1, static_cast<std::size_t>(share * millis.size()))];
        };
        std::printf("%d normal requests (myshoplist), %s: p50 %.2f ms, p99 %.2f ms, max %.2f ms, failed %d\n",
                    settings_.requests, fresh_connections ? "each on a fresh TLS connection" : "on one kept-alive connection",
                    at(0.50), at(0.99), millis.empty() ? -1.0 : millis.back(), failed);
        std::fflush(stdout);
        co_return std::pair{at(0.99), failed};
    }

    const Settings& settings_;
    ssl::context tls_;
    tcp::endpoint endpoint_;
};

class Attack {
public:
    Attack(net::io_context& io, const Settings& settings) : io_(io), settings_(settings), tls_(ssl::context::tls_client) {
        tls_.load_verify_file(settings.ca);
        tls_.set_verify_mode(ssl::verify_peer);
        endpoint_ = tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(settings.port));
        using standin::testing::JpegSpec;
        using standin::testing::Progression;
        scan_bomb_ = standin::testing::make_jpeg({2000, 2000, Progression::EveryCoefficient, 10, 0, true});
        size_bomb_ = standin::testing::make_jpeg({7000, 7000, Progression::Usual, 0, 0, true});
        small_jpeg_ = standin::testing::make_jpeg({8, 8});
        photo_ = standin::testing::make_jpeg({1280, 960, Progression::Baseline});
    }

    net::awaitable<void> run() {
        std::printf("picture bombs made: %zu scans' worth in %.1f MB (2000 × 2000), and 7000 × 7000 in %.1f MB\n",
                    std::size_t{2090}, scan_bomb_.size() / 1e6, size_bomb_.size() / 1e6);
        // The victim's phone signs in once, so that it is one of the agent's own devices.
        const std::string phone_sign_in = co_await victim_sign_in();
        std::printf("the attacked agent's phone signs in first: %s\n", phone_sign_in.c_str());

        auto spread = [&](Crowd& crowd, Member member, int members, int first_address, int addresses) {
            for (int i = 0; i < members; ++i)
                net::co_spawn(io_, keep(crowd, member, address(first_address + i % addresses)), net::detached);
        };
        spread(idle_, &Attack::idle_member, settings_.idle, 10, 8);
        spread(slow_, &Attack::slow_member, settings_.slow, 20, 2);
        spread(silent_, &Attack::silent_member, settings_.silent, 22, 2);
        // Sent nothing at all: five addresses, each trying for 2,000.
        spread(flood_, &Attack::silent_member, 5 * 2000, 30, 5);
        net::co_spawn(io_, sample_memory(), net::detached);

        const auto until = Clock::now() + 60s;
        while (Clock::now() < until &&
               (idle_.open < settings_.idle || slow_.open < settings_.slow || silent_.open < settings_.silent))
            co_await pause(100ms);
        std::printf("stand-in memory with the crowds open: %.1f MB\n", memory_kib(settings_.pid, "VmRSS") / 1024.0);
        print_crowds("crowds open before timing");

        // Everything at once from here on.
        net::co_spawn(io_, bombs(), net::detached);
        net::co_spawn(io_, heads(), net::detached);
        net::co_spawn(io_, tile_flood(), net::detached);
        net::co_spawn(io_, pin_guesses(), net::detached);
        net::co_spawn(io_, [this]() -> net::awaitable<void> {
            co_await pause(1s);
            co_await burst(false);
            co_await burst(true);
        }, net::detached);
        co_await pause(2s);
        co_await otps();
        co_await squat();
        co_await trailing();
        co_await honest_upload();

        // The normal requests, timed apart while all of it goes on.
        std::pair<double, int> fresh;
        std::thread timing([&] {
            fresh = Timing(settings_).run();
            timing_done_ = true;
        });
        while (!timing_done_) co_await pause(100ms);
        timing.join();
        print_crowds("crowds open after timing");
        while (bursts_done_ < 2) co_await pause(100ms);
        attacks_over_ = true;
        co_await pause(1s);
        report();
        const double peak_mb = attack_peak_kib_ / 1024.0;

        co_await ten_thousand();
        std::printf("verdict figures: fresh-connection p99 %.2f ms (goal < 50), failed %d (goal 0), stand-in peak memory "
                    "under the attacks %.1f MB (goal < 300), PIN guess share %.2f %% per 30 days (goal < 1)\n",
                    fresh.first, fresh.second, peak_mb, guess_share_);
        done_ = true;
        io_.stop();
    }

    std::atomic<bool> timing_done_{false};

private:
    using Member = net::awaitable<void> (Attack::*)(Crowd&, std::string);

    net::awaitable<void> pause(Clock::duration d) {
        net::steady_timer timer(io_);
        timer.expires_after(d);
        co_await timer.async_wait(net::use_awaitable);
    }

    // One member of a crowd, made anew each time the stand-in drops it.
    net::awaitable<void> keep(Crowd& crowd, Member member, std::string from) {
        while (!done_ && !(&crowd == &flood_ && flood_over_)) {
            try {
                co_await (this->*member)(crowd, from);
            } catch (const std::exception&) {
            }
            ++crowd.dropped;
            co_await pause(&crowd == &flood_ ? 200ms : 20ms);
        }
    }

    // Holds `crowd.open` up while alive.
    struct Counted {
        Crowd& crowd;
        explicit Counted(Crowd& c) : crowd(c) { ++crowd.open; }
        ~Counted() { --crowd.open; }
    };

    net::awaitable<std::unique_ptr<Tls>> tls_from(const std::string& from) {
        co_return co_await connect_tls(io_, tls_, endpoint_, from);
    }

    // One GET on `stream`, its answer read and dropped.
    static net::awaitable<void> get(Tls& stream, const char* path) {
        http::request<http::empty_body> request{http::verb::get, path, 11};
        request.set(http::field::host, "localhost");
        co_await http::async_write(stream, request, net::use_awaitable);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> response;
        co_await http::async_read(stream, buffer, response, net::use_awaitable);
    }

    net::awaitable<void> idle_member(Crowd& crowd, std::string from) {
        auto stream = co_await tls_from(from);
        co_await get(*stream, "/pictures/none.png");
        Counted counted(crowd);
        // Waits for the stand-in to end the connection (its idle time-out).
        char byte;
        co_await stream->async_read_some(net::buffer(&byte, 1), net::use_awaitable);
    }

    net::awaitable<void> slow_member(Crowd& crowd, std::string from) {
        auto stream = co_await tls_from(from);
        Counted counted(crowd);
        const std::string head = "GET /pictures/none.png HTTP/1.1\r\nHost: localhost\r\nX-Padding: " +
                                 std::string(4000, 'a') + "\r\n\r\n";
        for (char c : head) {
            co_await net::async_write(*stream, net::buffer(&c, 1), net::use_awaitable);
            co_await pause(1s);
        }
    }

    net::awaitable<void> silent_member(Crowd& crowd, std::string from) {
        tcp::socket socket = co_await connect_from(io_, endpoint_, from);
        Counted counted(crowd);
        char byte;
        co_await socket.async_read_some(net::buffer(&byte, 1), net::use_awaitable);
    }

    // One request on a fresh connection from `from`: its outcome ("200/0000") and body.
    net::awaitable<std::pair<std::string, std::string>> post(const std::string& from, const std::string& operation,
                                                              std::string body, const std::string& key,
                                                              std::vector<std::pair<std::string, std::string>> headers = {}) {
        try {
            auto stream = co_await tls_from(from);
            http::request<http::string_body> request{http::verb::post, "/apis/v1.0.3/" + operation, 11};
            request.set(http::field::host, "localhost");
            request.set(http::field::authorization, key);
            for (const auto& [name, value] : headers) request.set(name, value);
            if (request[http::field::content_type].empty())
                request.set(http::field::content_type, "application/x-www-form-urlencoded");
            request.body() = std::move(body);
            request.prepare_payload();
            co_await http::async_write(*stream, request, net::use_awaitable);
            boost::beast::flat_buffer buffer;
            http::response<http::string_body> response;
            co_await http::async_read(*stream, buffer, response, net::use_awaitable);
            co_return std::pair{outcome_of(response), response.body()};
        } catch (const std::exception&) {
            co_return std::pair{std::string("no answer"), std::string()};
        }
    }

    net::awaitable<std::string> upload(const std::string& from, const std::string& shop, const std::string& picture) {
        const std::string boundary = "attackboundary";
        std::string form = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"fileUpload\"; filename=\"myfile.jpg\"\r\n"
                           "Content-Type: image/jpeg\r\n\r\n" +
                           picture + "\r\n--" + boundary + "--\r\n";
        std::vector<std::pair<std::string, std::string>> headers;
        headers.emplace_back("Module", "02");
        headers.emplace_back("Shopid", shop);
        headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
        const auto answer = co_await post(from, "uploadpict", std::move(form), settings_.key, std::move(headers));
        co_return answer.first;
    }

    net::awaitable<std::string> victim_sign_in() {
        const auto answer = co_await post("127.0.0.1", "memberlogin",
                                             "{\"username\":\"" + settings_.victim + "\",\"password\":\"" +
                                                 settings_.victim_pin + "\",\"deviceid\":\"victim-phone\"}",
                                             settings_.key);
        co_return answer.first;
    }

    // Eight at a time, over and over, until the other attacks are over.
    net::awaitable<void> bombs() {
        while (!attacks_over_) {
            int finished = 0;
            const auto start = Clock::now();
            for (int i = 0; i < 8; ++i)
                net::co_spawn(io_, [this, i, &finished]() -> net::awaitable<void> {
                    ++bomb_answers_[co_await upload(address(40), settings_.shop, i % 2 ? scan_bomb_ : size_bomb_)];
                    ++finished;
                }, net::detached);
            while (finished < 8) co_await pause(20ms);
            bomb_longest_ = std::max(bomb_longest_, std::chrono::duration<double>(Clock::now() - start).count());
        }
    }

    // Seven 9 MB upload heads and one 1 MB JSON head without their bodies, sent anew every 5 s.
    net::awaitable<void> heads() {
        std::vector<std::unique_ptr<Tls>> open;
        while (!attacks_over_) {
            open.clear();
            for (int i = 0; i < 8; ++i) {
                try {
                    auto stream = co_await tls_from(address(42));
                    const bool json = i == 7;
                    const std::string head = std::string("POST /apis/v1.0.3/") + (json ? "editshop" : "uploadpict") +
                                             " HTTP/1.1\r\nHost: localhost\r\nAuthorization: " + settings_.key +
                                             "\r\nContent-Length: " + (json ? "1048576" : "9437184") + "\r\n\r\n";
                    co_await net::async_write(*stream, net::buffer(head), net::use_awaitable);
                    open.push_back(std::move(stream));
                    ++heads_sent_;
                } catch (const std::exception&) {
                }
            }
            co_await pause(5s);
        }
    }

    // Map tile requests back to back on eight kept-alive connections; each is a log line.
    net::awaitable<void> tile_flood() {
        for (int i = 0; i < 8; ++i)
            net::co_spawn(io_, [this, i]() -> net::awaitable<void> {
                while (!attacks_over_) {
                    try {
                        auto stream = co_await tls_from(address(60 + i));
                        while (!attacks_over_) {
                            co_await get(*stream, "/tiles/99/0/0.png");
                            ++tiles_;
                        }
                    } catch (const std::exception&) {
                    }
                }
            }, net::detached);
        co_return;
    }

    // Wrong PINs from ever new devices and addresses, while the agent's phone signs in now and then.
    net::awaitable<void> pin_guesses() {
        pin_started_ = Clock::now();
        int n = 0;
        while (!attacks_over_) {
            const std::string guess = std::to_string(1000 + (n * 7919) % 9000);
            const std::string body = "{\"username\":\"" + settings_.victim + "\",\"password\":\"" +
                                     (guess == settings_.victim_pin ? std::string("0000") : guess) +
                                     "\",\"deviceid\":\"attacker-" + std::to_string(n) + "\"}";
            const auto answer = co_await post(address(150 + n % 50), "memberlogin", body, settings_.key);
            const std::string& outcome = answer.first;
            const std::string& reply = answer.second;
            ++pin_answers_[outcome];
            if (outcome == "200/1101") ++pin_checked_;
            if (outcome == "200/0000") ++pin_signed_in_;
            if (outcome == "200/1102") pin_wait_ = named_wait(reply);
            if (++n % 20 == 0) ++phone_answers_[co_await victim_sign_in()];
            co_await pause(50ms);
        }
        pin_elapsed_ = std::chrono::duration<double>(Clock::now() - pin_started_).count();
    }

    // One agent's token from 40 addresses at once, each for a number of its own.
    net::awaitable<void> otps() {
        int finished = 0;
        for (int i = 0; i < 40; ++i)
            net::co_spawn(io_, [this, i, &finished]() -> net::awaitable<void> {
                char mobile[16];
                std::snprintf(mobile, sizeof mobile, "0866%06d", 100000 + i);
                const auto answer =
                    co_await post(address(100 + i), "requestotp",
                                  "{\"memid\":\"" + settings_.memid + "\",\"token\":\"" + settings_.token +
                                      "\",\"shopname\":\"attack\",\"mobile\":\"" + mobile + "\"}",
                                  settings_.key);
                ++otp_answers_[answer.first];
                ++finished;
            }, net::detached);
        while (finished < 40) co_await pause(20ms);
    }

    // 100 small uploads to the other agent's shop from a stranger's address, then the agent's own.
    net::awaitable<void> squat() {
        for (int i = 0; i < 100; ++i) ++squat_answers_[co_await upload(address(41), settings_.victim_shop, small_jpeg_)];
        owner_upload_ = co_await upload("127.0.0.1", settings_.victim_shop, small_jpeg_);
    }

    net::awaitable<void> trailing() {
        trailing_answer_ = co_await upload(address(43), settings_.shop, small_jpeg_ + "<html>" + std::string(1 << 20, 'h'));
    }

    // The first agent's own photo, while the heads hold what they can.
    net::awaitable<void> honest_upload() { honest_upload_ = co_await upload("127.0.0.1", settings_.shop, photo_); }

    // `burst` connections at once, each announcing and sending a 9 MB body (an 8 MB picture
    // in its form for an upload), from 16 addresses.
    net::awaitable<void> burst(bool as_upload) {
        const std::size_t bytes = 9 * 1024 * 1024;
        auto body = std::make_shared<std::string>(bytes, 'x');
        std::map<std::string, int> outcomes;
        int finished = 0;
        const long before = memory_kib(settings_.pid, "VmRSS");
        burst_peak_kib_ = before;
        for (int i = 0; i < settings_.burst; ++i)
            net::co_spawn(io_, send_body(as_upload, body, address(70 + i % 16), outcomes, finished), net::detached);
        while (finished < settings_.burst) co_await pause(20ms);
        std::printf("burst of %d %s: stand-in memory %.1f MB before, peak %.1f MB (sampled every 5 ms); answers:%s\n",
                    settings_.burst, as_upload ? "8 MB uploads with the right key" : "9 MB bodies with a wrong key",
                    before / 1024.0, burst_peak_kib_ / 1024.0, summary(outcomes).c_str());
        std::fflush(stdout);
        ++bursts_done_;
    }

    net::awaitable<void> send_body(bool as_upload, std::shared_ptr<std::string> body, std::string from,
                                   std::map<std::string, int>& outcomes, int& finished) {
        std::string outcome;
        try {
            auto stream = co_await tls_from(from);
            const std::string boundary = "attackboundary";
            const std::string lead = "--" + boundary +
                                     "\r\nContent-Disposition: form-data; name=\"fileUpload\"; filename=\"myfile.jpg\"\r\n"
                                     "Content-Type: image/jpeg\r\n\r\n\x89PNG\r\n\x1a\n";
            const std::string tail = "\r\n--" + boundary + "--\r\n";
            std::string head = std::string("POST /apis/v1.0.3/") + (as_upload ? "uploadpict" : "editshop") +
                               " HTTP/1.1\r\nHost: localhost\r\nAuthorization: " +
                               (as_upload ? settings_.key : std::string("wrong-key")) + "\r\n";
            const std::size_t length = as_upload ? lead.size() + kPictureBytes + tail.size() : body->size();
            if (as_upload)
                head += "Module: 02\r\nShopid: " + settings_.shop + "\r\nContent-Type: multipart/form-data; boundary=" +
                        boundary + "\r\n";
            head += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
            co_await net::async_write(*stream, net::buffer(head), net::use_awaitable);
            // The body goes out while the answer is awaited, as a client that does not wait would send it.
            net::co_spawn(io_, write_body(*stream, as_upload, body, lead, tail), net::detached);
            boost::beast::flat_buffer buffer;
            http::response<http::string_body> response;
            co_await http::async_read(*stream, buffer, response, net::use_awaitable);
            outcome = outcome_of(response);
            stream->next_layer().close();
            co_await pause(100ms);  // the body writer sees the close and ends
        } catch (const std::exception&) {
            outcome = "no answer";
        }
        ++outcomes[outcome];
        ++finished;
    }

    net::awaitable<void> write_body(Tls& stream, bool as_upload, std::shared_ptr<std::string> body, std::string lead,
                                    std::string tail) {
        try {
            if (as_upload) co_await net::async_write(stream, net::buffer(lead), net::use_awaitable);
            const std::size_t size = as_upload ? kPictureBytes : body->size();
            co_await net::async_write(stream, net::buffer(body->data(), size), net::use_awaitable);
            if (as_upload) co_await net::async_write(stream, net::buffer(tail), net::use_awaitable);
        } catch (const std::exception&) {
        }
    }

    // The stand-in's memory with 10,000 connections open from 40 addresses: as many kept-alive
    // TLS connections as it takes (they served a request), and the rest ones that sent nothing.
    net::awaitable<void> ten_thousand() {
        flood_over_ = true;
        co_await pause(4s);  // the flood's members go; the crowds stay
        Crowd kept, quiet;
        int next = 0;
        auto open_all = [&] { return idle_.open + slow_.open + silent_.open + flood_.open + kept.open + quiet.open; };
        auto spawn = [&](bool tls) {
            const std::string from = address(200 + next++ % 40);
            net::co_spawn(io_, [this, tls, from, &kept, &quiet]() -> net::awaitable<void> {
                try {
                    if (tls) co_await idle_member(kept, from);
                    else co_await silent_member(quiet, from);
                } catch (const std::exception&) {
                }
            }, net::detached);
        };
        // Kept-alive ones in batches of 250 until the stand-in takes no more.
        for (int before = -1; kept.open > before && open_all() < 10000;) {
            before = kept.open;
            for (int i = 0; i < 250 && open_all() + i < 10000; ++i) spawn(true);
            co_await pause(2s);
        }
        const int tls_open = idle_.open + slow_.open + kept.open;
        for (int i = open_all(); i < 10000; ++i) spawn(false);
        long peak = 0;
        int most = 0;
        for (const auto until = Clock::now() + 2500ms; Clock::now() < until;) {
            co_await pause(20ms);
            most = std::max(most, open_all());
            peak = std::max(peak, memory_kib(settings_.pid, "VmRSS"));
        }
        std::printf("with %d connections open from 40 addresses and the crowds' (%d of them with TLS, kept alive or "
                    "mid-request; the others sent nothing yet): stand-in memory %.1f MB\n",
                    most, tls_open, peak / 1024.0);
        std::fflush(stdout);
    }

    void report() {
        std::printf("picture bombs (8 at a time, all the while, sharing the body budget with the bursts): answers:%s; "
                    "the longest round of 8 took %.1f s\n",
                    summary(bomb_answers_).c_str(), bomb_longest_);
        std::printf("quota squatting, 100 uploads to another agent's shop from a stranger's address:%s; the agent's own "
                    "upload after it: %s\n",
                    summary(squat_answers_).c_str(), owner_upload_.c_str());
        std::printf("body starvation: %d heads of 9 MB and 1 MB sent without bodies; an honest 1280 × 960 upload "
                    "meanwhile: %s\n",
                    heads_sent_, honest_upload_.c_str());
        std::printf("one agent's token asking for OTPs from 40 addresses at once:%s\n", summary(otp_answers_).c_str());
        std::printf("a JPEG followed by 1 MB of HTML: %s\n", trailing_answer_.c_str());
        std::printf("map tile requests (each a log line): %ld\n", tiles_);
        const double days = (pin_elapsed_ + static_cast<double>(pin_wait_)) / 86400.0;
        guess_share_ = days > 0 ? 100.0 * pin_checked_ * (30.0 / days) / 10000.0 : 100.0;
        std::printf("wrong PINs against %s from new devices and addresses:%s; signed in %d times; the agent's phone "
                    "meanwhile:%s\n",
                    settings_.victim.c_str(), summary(pin_answers_).c_str(), pin_signed_in_, summary(phone_answers_).c_str());
        std::printf("PIN guesses checked: %d in %.0f s, and the next only in %ld s: at that pace %.0f guesses per 30 days, "
                    "a guess share of %.2f %% of the 10,000 PINs\n",
                    pin_checked_, pin_elapsed_, pin_wait_, pin_checked_ * (30.0 / std::max(days, 1e-9)), guess_share_);
        std::printf("stand-in peak memory under the attacks (VmRSS sampled every 5 ms): %.1f MB\n", attack_peak_kib_ / 1024.0);
        std::fflush(stdout);
    }

    net::awaitable<void> sample_memory() {
        while (!done_) {
            const long now = memory_kib(settings_.pid, "VmRSS");
            burst_peak_kib_ = std::max(burst_peak_kib_, now);
            if (!attacks_over_) attack_peak_kib_ = std::max(attack_peak_kib_, now);
            co_await pause(5ms);
        }
    }

    void print_crowds(const char* when) {
        std::printf("%s: kept-alive %d/%d, slow-header %d/%d, never-TLS %d/%d, sent nothing from 5 addresses %d "
                    "(dropped and made anew so far: %d, %d, %d, %d)\n",
                    when, idle_.open, settings_.idle, slow_.open, settings_.slow, silent_.open, settings_.silent, flood_.open,
                    idle_.dropped, slow_.dropped, silent_.dropped, flood_.dropped);
        std::fflush(stdout);
    }

    net::io_context& io_;
    const Settings& settings_;
    ssl::context tls_;
    tcp::endpoint endpoint_;
    std::string scan_bomb_, size_bomb_, small_jpeg_, photo_;
    Crowd idle_, slow_, silent_, flood_;
    bool done_ = false, attacks_over_ = false, flood_over_ = false;
    int bursts_done_ = 0;
    long burst_peak_kib_ = 0, attack_peak_kib_ = 0;
    std::map<std::string, int> bomb_answers_, squat_answers_, otp_answers_, pin_answers_, phone_answers_;
    double bomb_longest_ = 0;
    std::string owner_upload_, trailing_answer_, honest_upload_;
    int heads_sent_ = 0;
    long tiles_ = 0;
    Clock::time_point pin_started_;
    double pin_elapsed_ = 0;
    long pin_wait_ = 0;
    int pin_checked_ = 0, pin_signed_in_ = 0;
    double guess_share_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    std::string error;
    auto settings = parse(argc, argv, error);
    if (!settings) {
        std::fprintf(stderr, "orvani-bench-standin-attack: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Some 12,000 connections at once.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    net::io_context io(1);
    Attack attack(io, *settings);
    net::co_spawn(io, attack.run(), [](std::exception_ptr failure) {
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvani-bench-standin-attack: %s\n", e.what());
            std::exit(1);
        }
    });
    io.run();
    return 0;
}
