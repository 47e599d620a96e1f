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
    // One short deadline for the three phases, so whichever one a connection is stuck in, the test
    // takes little time.
    limits.handshake = limits.head = limits.idle = 300ms;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None, limits);
    for (const Crowd& crowd : crowds()) {
        auto connection = crowd.open(standin);
        ASSERT_TRUE(connection->ok()) << crowd.what;
        // 100 ms into a deadline of 300 ms the connection must still be open, which rules out a
        // server that simply drops it at once.
        EXPECT_FALSE(connection->closed_within(100ms)) << crowd.what << ": dropped before its deadline";
        bool closed = false;
        // Up to 20 waits of 100 ms, about 2 seconds in all. A trickling client sends a byte in
        // each, so if a byte moved the deadline, 300 ms would never pass without one and the
        // connection would outlast the loop.
        for (int i = 0; i < 20 && !closed; ++i) {
            if (crowd.trickles) connection->send("x");
            closed = connection->closed_within(100ms);
        }
        EXPECT_TRUE(closed) << crowd.what;
    }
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

TEST(Connections, BodiesBeyondTheMemoryBudgetAreTurnedAwayUntilThereIsRoom) {
    TempDir dir;
    HttpLimits limits;
    // Room for one upload of 700,000 bytes but not for two: 1,400,000 is more than 1,048,576.
    limits.body_budget = 1024 * 1024;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None, limits);
    const std::string upload = request_head("POST " + operation_prefix() + "uploadpict HTTP/1.1",
                                            {std::string("Authorization: ") + kTestKey, "Content-Length: 700000"});
    RawConnection first(standin), second(standin);
    ASSERT_TRUE(first.send(upload));
    // The server needs time to take in the first head, so that its announced length is already
    // counted when the second arrives. Nothing of the first body has been sent by then.
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(second.send(upload));
    const std::string busy = second.read_reply(3s);
    EXPECT_EQ(busy.substr(0, 12), "HTTP/1.1 503") << busy;
    EXPECT_NE(busy.find("\"returnCode\":\"1007\""), std::string::npos) << busy;

    ASSERT_TRUE(first.send(std::string(700000, 'x')));
    // Read whole, it is refused for what it lacks (no kind of picture), no longer for room.
    EXPECT_NE(first.read_reply(5s).find("\"returnCode\":\"1003\""), std::string::npos) << "the first body was read";
    // The same size that was turned away before now fits, which it could not if the first body
    // still held its share of the budget.
    RawConnection third(standin);
    ASSERT_TRUE(third.send(upload + std::string(700000, 'x')));
    EXPECT_NE(third.read_reply(5s).find("\"returnCode\":\"1003\""), std::string::npos) << "its room was given back";
}

}  // namespace
}  // namespace standin::testing
