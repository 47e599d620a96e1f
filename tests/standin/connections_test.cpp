// Slow, silent and greedy clients: each kind is dropped at its deadline or cap and none keeps
// a normal request from being answered; a request refused on its head is answered without its
// body being read.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace standin::testing {
namespace {

using namespace std::chrono_literals;

// The body is written out first because Content-Length must give its size in bytes exactly: one
// too large would leave the server waiting for more, one too small would cut the JSON short.
std::string shop_list_request(const Session& session) {
    const std::string body = with_session(nlohmann::json::object(), session).dump();
    return request_head("POST " + operation_prefix() + "myshoplist HTTP/1.1",
                        {std::string("Authorization: ") + kTestKey, "Content-Length: " + std::to_string(body.size())}) +
           body;
}

// Each call opens a new connection, as a newly arriving client would. A failed send counts as no
// answer, and the limit covers the wait for the reply.
bool answered_within(const RunningStandin& standin, const Session& session, std::chrono::milliseconds limit) {
    RawConnection connection(standin);
    return connection.send(shop_list_request(session)) &&
           connection.read_reply(limit).find("\"returnCode\":\"0000\"") != std::string::npos;
}

// A connection that has sent one request and now only waits.
std::unique_ptr<RawConnection> kept_alive(const RunningStandin& standin) {
    auto connection = std::make_unique<RawConnection>(standin);
    // Whether the picture exists does not matter. The reply is read so that the request is over
    // and the connection is truly idle, not still being served.
    connection->send(request_head("GET /pictures/none.png HTTP/1.1", {}));
    connection->read_reply(5s);
    return connection;
}

// A connection that has started a request head and sends it on one byte at a time.
std::unique_ptr<RawConnection> slow_head(const RunningStandin& standin) {
    auto connection = std::make_unique<RawConnection>(standin);
    // The text stops inside a header name, so the blank line that ends a head never comes. Bytes
    // added later only make that name longer.
    connection->send("POST " + operation_prefix() + "myshoplist HTTP/1.1\r\nHo");
    return connection;
}

std::unique_ptr<RawConnection> never_tls(const RunningStandin& standin) {
    // A plain TCP connection that sends nothing, so the server waits for a handshake that does not
    // begin.
    return std::make_unique<RawConnection>(standin, RawConnection::Kind::Tcp);
}

struct Crowd {
    const char* what;
    std::function<std::unique_ptr<RawConnection>(const RunningStandin&)> open;
    // Sends a byte now and then, which must not move its deadline.
    bool trickles = false;
};

const std::vector<Crowd>& crowds() {
    static const std::vector<Crowd> all{{"kept alive and idle", kept_alive},
                                        {"sending the head slowly", slow_head, true},
                                        {"never starting TLS", never_tls}};
    return all;
}

// Whether a GET is answered on `connection`.
bool serves(RawConnection& connection) {
    // A reply of whatever status counts, even a 404. A connection that was refused, closed or left
    // silent gives false.
    return connection.ok() && connection.send(request_head("GET /pictures/none.png HTTP/1.1", {})) &&
           !connection.read_reply(2s).empty();
}

TEST(Connections, NoCrowdOfWaitingConnectionsKeepsANormalRequestFromAnAnswer) {
    TempDir dir;
    RunningStandin standin(dir.path());
    // The sign-in happens before the crowds arrive, so the time limit applies to the list request
    // alone.
    const Session agent = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    for (const Crowd& crowd : crowds()) {
        // The vector keeps the 60 connections open during the check and closes them at the end of
        // the round, so one kind of crowd does not add to the next.
        std::vector<std::unique_ptr<RawConnection>> open;
        for (int i = 0; i < 60; ++i) open.push_back(crowd.open(standin));
        EXPECT_TRUE(answered_within(standin, agent, 2s)) << "60 connections " << crowd.what;
    }
}

TEST(Connections, EachKindOfWaitingConnectionIsDroppedAtItsDeadline) {
    TempDir dir;
    HttpLimits limits;
    limits.first_byte = limits.handshake = limits.head = limits.idle = 300ms;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None, limits);
    for (const Crowd& crowd : crowds()) {
        auto connection = crowd.open(standin);
        ASSERT_TRUE(connection->ok()) << crowd.what;
        EXPECT_FALSE(connection->closed_within(100ms)) << crowd.what << ": dropped before its deadline";
        bool closed = false;
        for (int i = 0; i < 20 && !closed; ++i) {
            if (crowd.trickles) connection->send("x");
            closed = connection->closed_within(100ms);
        }
        EXPECT_TRUE(closed) << crowd.what;
    }
}

TEST(Connections, AConnectionThatSendsNothingIsClosedWithinAFewSeconds) {
    TempDir dir;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None);
    RawConnection silent(standin, RawConnection::Kind::Tcp);
    ASSERT_TRUE(silent.ok());
    EXPECT_FALSE(silent.closed_within(2s));
    EXPECT_TRUE(silent.closed_within(2s));
}

TEST(Connections, ConnectionsBeyondTheCapOfAClientAreDroppedAtOnce) {
    TempDir dir;
    HttpLimits limits;
    limits.connections_per_client = 3;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None, limits);
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 3; ++i) {
        // kept_alive waits for a reply, so each connection has been accepted and counted before
        // the next one opens.
        open.push_back(kept_alive(standin));
        ASSERT_TRUE(open.back()->ok());
    }
    // The fourth connection may still be accepted by the system, so the test asks whether a
    // request on it is served, not whether it could connect.
    RawConnection beyond(standin);
    EXPECT_FALSE(serves(beyond));
    open.pop_back();
    // The server has to notice the closed connection before its place is free again.
    std::this_thread::sleep_for(100ms);
    RawConnection again(standin);
    EXPECT_TRUE(serves(again)) << "a place given back can be taken again";
}

TEST(Connections, ARequestRefusedOnItsHeadIsAnsweredWithoutItsBody) {
    TempDir dir;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None);
    const std::string key = std::string("Authorization: ") + kTestKey;
    struct Case {
        const char* what;
        std::string head;
        const char* status;
        const char* code;
    };
    // The cases also fix the order of the checks. The first announces 9,437,184 bytes, more than
    // an operation's 1 MB, yet gets 1001 and not 1006, so the key is looked at before the size.
    for (const Case& c : std::vector<Case>{
             {"wrong key, 9 MB announced",
              request_head("POST " + operation_prefix() + "editshop HTTP/1.1", {"Authorization: wrong", "Content-Length: 9437184"}),
              "200", "1001"},
             {"wrong key, waiting for 100-continue",
              request_head("POST " + operation_prefix() + "uploadpict HTTP/1.1",
                           {"Content-Length: 9437184", "Expect: 100-continue"}),
              "200", "1001"},
             {"operation body over 1 MB",
              request_head("POST " + operation_prefix() + "memberlogin HTTP/1.1", {key, "Content-Length: 2097152"}),
              "413", "1006"},
             {"upload over 9 MB",
              request_head("POST " + operation_prefix() + "uploadpict HTTP/1.1", {key, "Content-Length: 20971520"}),
              "413", "1006"},
             {"unknown operation",
              request_head("POST " + operation_prefix() + "dropall HTTP/1.1", {key, "Content-Length: 1048576"}), "404",
              "1005"},
         }) {
        RawConnection connection(standin);
        // Only the head is ever sent. A server that first waited for the announced body would not
        // reply within the 3 seconds.
        ASSERT_TRUE(connection.send(c.head)) << c.what;
        const std::string reply = connection.read_reply(3s);
        // Twelve characters hold "HTTP/1.1 " and the three digits of the status.
        EXPECT_EQ(reply.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.what << ": " << reply;
        EXPECT_NE(reply.find(std::string("\"returnCode\":\"") + c.code + "\""), std::string::npos) << c.what;
        // An interim 100 Continue would invite the client to send the very body that is being
        // refused.
        EXPECT_EQ(reply.find("100 Continue"), std::string::npos) << c.what;
        // The connection cannot be kept, since a body still under way would be read as the start
        // of the next request.
        EXPECT_TRUE(connection.closed_within(3s)) << c.what;
    }
}

std::string upload_head(std::size_t length) {
    return request_head("POST " + operation_prefix() + "uploadpict HTTP/1.1",
                        {std::string("Authorization: ") + kTestKey, "Content-Length: " + std::to_string(length)});
}

// Whether a whole upload body was read: it is refused for what it lacks (no kind of picture).
bool read_whole(RawConnection& connection) {
    return connection.read_reply(5s).find("\"returnCode\":\"1003\"") != std::string::npos;
}

TEST(Connections, HeadsAloneHoldNoPartOfTheBodyBudget) {
    TempDir dir;
    HttpLimits limits;
    limits.body_budget = 1024 * 1024;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None, limits);
    std::vector<std::unique_ptr<RawConnection>> heads;
    for (int i = 0; i < 40; ++i) {
        heads.push_back(std::make_unique<RawConnection>(standin, RawConnection::Kind::Tls, "127.0.0.2"));
        ASSERT_TRUE(heads.back()->send(upload_head(900000)));
    }
    RawConnection upload(standin);
    ASSERT_TRUE(upload.send(upload_head(700000) + std::string(700000, 'x')));
    EXPECT_TRUE(read_whole(upload)) << "40 heads of 900 kB each took no room";
}

TEST(Connections, BodiesBeyondTheBudgetWaitForRoomTheFirstToWaitGoingOn) {
    TempDir dir;
    HttpLimits limits;
    limits.body_budget = 1024 * 1024;
    limits.body_budget_kept_for_light = 0;
    limits.body_room_wait = 1s;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None, limits);
    auto from = [&](const char* source) { return std::make_unique<RawConnection>(standin, RawConnection::Kind::Tls, source); };
    // The first holds 900 kB and waits for its last bytes; the second has to wait for room
    // first, so it reads on past the budget and holds 700 kB more, waiting for its last bytes.
    auto first = from("127.0.0.2"), second = from("127.0.0.3"), third = from("127.0.0.4");
    ASSERT_TRUE(first->send(upload_head(1000000) + std::string(900000, 'x')));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(second->send(upload_head(800000) + std::string(700000, 'x')));
    std::this_thread::sleep_for(300ms);
    // A third waits behind it, and is turned away when its wait is over.
    ASSERT_TRUE(third->send(upload_head(300000) + std::string(300000, 'x')));
    const std::string busy = third->read_reply(5s);
    EXPECT_EQ(busy.substr(0, 12), "HTTP/1.1 503") << busy;
    EXPECT_NE(busy.find("\"returnCode\":\"1007\""), std::string::npos) << busy;

    ASSERT_TRUE(second->send(std::string(100000, 'x')));
    EXPECT_TRUE(read_whole(*second)) << "the first body to wait was read";
    ASSERT_TRUE(first->send(std::string(100000, 'x')));
    EXPECT_TRUE(read_whole(*first)) << "and then the one it had waited for";
    auto fourth = from("127.0.0.5");
    ASSERT_TRUE(fourth->send(upload_head(700000) + std::string(700000, 'x')));
    EXPECT_TRUE(read_whole(*fourth)) << "their room was given back";
}

TEST(Connections, OneClientsBodiesCannotTakeTheRoomOfAnother) {
    TempDir dir;
    HttpLimits limits;
    limits.body_budget = 1024 * 1024;
    limits.body_budget_per_client = 400 * 1000;
    limits.body_budget_kept_for_light = 0;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None, limits);
    std::vector<std::unique_ptr<RawConnection>> greedy;
    for (int i = 0; i < 4; ++i) {
        greedy.push_back(std::make_unique<RawConnection>(standin, RawConnection::Kind::Tls, "127.0.0.2"));
        ASSERT_TRUE(greedy.back()->send(upload_head(900000) + std::string(350000, 'x')));
    }
    std::this_thread::sleep_for(300ms);
    RawConnection other(standin);
    ASSERT_TRUE(other.send(upload_head(350000) + std::string(350000, 'x')));
    EXPECT_TRUE(read_whole(other));
}

TEST(Connections, ABodyMustKeepComingAtTheLeastRate) {
    TempDir dir;
    HttpLimits limits;
    limits.body_window = 500ms;
    limits.body_min_rate = 8 * 1024;  // 4 kB a window
    RunningStandin standin(dir.path(), RunningStandin::Seed::None, limits);
    struct Case {
        const char* what;
        std::size_t step;  // bytes every 100 ms
        bool read;
    };
    for (const Case& c : std::vector<Case>{{"2 kB/s", 200, false}, {"20 kB/s", 2000, true}}) {
        RawConnection connection(standin);
        const std::size_t length = 40000;
        ASSERT_TRUE(connection.send(upload_head(length))) << c.what;
        bool sending = true;
        for (std::size_t sent = 0; sent < length && sending; sent += c.step) {
            sending = connection.send(std::string(std::min(c.step, length - sent), 'x'));
            std::this_thread::sleep_for(100ms);
        }
        if (c.read) EXPECT_TRUE(read_whole(connection)) << c.what;
        else EXPECT_TRUE(!sending || connection.closed_within(100ms)) << c.what;
    }
}

}  // namespace
}  // namespace standin::testing
