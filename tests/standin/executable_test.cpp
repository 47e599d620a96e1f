// The orvani-standin program itself: its ready line, its stop on a signal, a taken port.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace standin::testing {
namespace {

using namespace std::chrono_literals;

// orvani-standin as a child process with its standard output and error read through pipes.
// The time limits only keep a broken build from hanging the test run.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // The child needs only the write ends. If it kept a read end, its own copy would hold the
        // pipe open after the parent had gone.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        args.insert(args.begin(), ORVANI_STANDIN_EXECUTABLE);
        // argv holds pointers into the strings of args, so the program path is inserted before
        // this and args must not change until the spawn is done.
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The test key goes in first and an inherited entry of the same name is skipped, so the
        // child sees exactly one value whatever the shell has set. env_text is complete before env
        // takes pointers into it, since growing it could move the strings.
        std::vector<std::string> env_text{std::string("ORVANI_SERVICE_KEY=") + kTestKey};
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("ORVANI_SERVICE_KEY=", 0) != 0) env_text.emplace_back(*e);
        std::vector<char*> env;
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), env.data()) != 0)
            throw std::runtime_error("cannot start orvani-standin");
        posix_spawn_file_actions_destroy(&actions);
        // Without closing the parent's write ends, a read would never report end of output, even
        // after the child had exited.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    // Kills only a child that has not been reaped, because a reaped process id may already belong
    // to another process. The waitpid after the kill keeps a zombie from staying behind.
    ~Child() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // The first line of standard output, or "" when none comes within the limit.
    std::string first_line(std::chrono::seconds limit = 20s) {
        std::string line;
        auto until = std::chrono::steady_clock::now() + limit;
        char c;
        while (std::chrono::steady_clock::now() < until) {
            // Waiting in slices of 100 ms lets the loop look at the deadline again while the child
            // is silent.
            pollfd ready{out_, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            // One byte at a time, so nothing after the newline is taken from the pipe. At end of
            // output read gives 0 and the loop ends early.
            if (read(out_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        // Reached at the deadline or at end of output. Text that came without a newline is
        // returned as it is, and port_of turns such a fragment into 0.
        return line;
    }

    // The exit code, or -1 when the child has not ended within the limit.
    int wait(std::chrono::seconds limit = 20s) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            // WNOHANG makes waitpid return 0 at once while the child still runs, which leaves the
            // time limit to this loop.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // A death by signal is reported as 128 plus its number, so SIGTERM (15) gives 143
                // and can't pass for a clean exit with 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    // Takes what is in the pipe now. Non-blocking mode matters when the child is still running:
    // read then fails instead of waiting for more. The text is consumed, so a second call returns
    // only what was written since.
    std::string error_text() {
        std::string text;
        char buffer[4096];
        fcntl(err_, F_SETFL, O_NONBLOCK);
        ssize_t n;
        while ((n = read(err_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    void signal(int number) { kill(pid_, number); }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    // Set once waitpid has collected the child; from then on pid_ must not be signalled by the
    // destructor.
    bool exited_ = false;
};

// The whole line has to match, so extra text before or after gives 0. A line ending in ":45123"
// gives 45123.
int port_of(const std::string& ready_line) {
    std::smatch match;
    static const std::regex ready("^orvani-standin listening on https://127\\.0\\.0\\.1:([0-9]+)$");
    return std::regex_match(ready_line, match, ready) ? std::stoi(match[1].str()) : 0;
}

TEST(Executable, SaysWhereItListensServesAndStopsCleanlyOnASignal) {
    for (int signal_number : {SIGTERM, SIGINT}) {
        TempDir dir;
        Child child({"--port", "0", "--data", dir.path().string(), "--seed", "demo"});
        const std::string line = child.first_line();
        const int port = port_of(line);
        ASSERT_GT(port, 0) << "ready line: " << line << "\n" << child.error_text();

        httplib::SSLClient client("localhost", port);
        // The CA file is written into the data folder by the child, so it can be loaded only after
        // the ready line has come.
        client.set_ca_cert_path((dir.path() / "ca.pem").c_str());
        client.enable_server_certificate_verification(true);
        auto reply = client.Post((operation_prefix() + "memberlogin").c_str(), {{"Authorization", kTestKey}},
                                 nlohmann::json{{"username", kFirstMobile}, {"password", built_in_demo_pins().first}}.dump(),
                                 "application/x-www-form-urlencoded");
        ASSERT_TRUE(reply) << httplib::to_string(reply.error());
        EXPECT_EQ(nlohmann::json::parse(reply->body, nullptr, false).value("returnCode", ""), "0000")
            << "the key comes from ORVANI_SERVICE_KEY";

        child.signal(signal_number);
        EXPECT_EQ(child.wait(), 0) << "signal " << signal_number;
    }
}

// The certificate folder outlives both runs while the data folder is new in each, so an unchanged
// CA can only come from the certificate folder.
TEST(Executable, KeepsItsCertificatesApartWhenToldSoAndReusesThemWithFreshData) {
    TempDir certs;
    std::string first_ca;
    for (int run = 0; run < 2; ++run) {
        TempDir data;
        Child child({"--port", "0", "--data", data.path().string(), "--certs", certs.path().string()});
        const int port = port_of(child.first_line());
        ASSERT_GT(port, 0) << child.error_text();
        EXPECT_FALSE(std::filesystem::exists(data.path() / "ca.pem"));
        httplib::SSLClient client("localhost", port);
        client.set_ca_cert_path((certs.path() / "ca.pem").c_str());
        client.enable_server_certificate_verification(true);
        // Any HTTP status will do here; a reply at all shows that the TLS handshake was accepted.
        auto reply = client.Get("/pictures/none.png");
        EXPECT_TRUE(reply) << "trusted through the kept CA: " << httplib::to_string(reply.error());
        std::ifstream in(certs.path() / "ca.pem");
        const std::string ca((std::istreambuf_iterator<char>(in)), {});
        // The first run compares the CA with itself; the comparison that counts is in the second.
        if (run == 0) first_ca = ca;
        EXPECT_EQ(ca, first_ca) << "the second start reuses the CA";
        child.signal(SIGTERM);
        EXPECT_EQ(child.wait(), 0);
    }
}

TEST(Executable, ExplainsATakenPortAndGivesUp) {
    TempDir dir, other;
    Child first({"--port", "0", "--data", dir.path().string()});
    const int port = port_of(first.first_line());
    ASSERT_GT(port, 0);

    // The second child gets its own data folder, leaving the port as the only thing the two
    // compete for.
    Child second({"--port", std::to_string(port), "--data", other.path().string()});
    EXPECT_NE(second.wait(), 0);
    // The child has ended by now, so its pipe is at end of output and this returns without using
    // up the second.
    EXPECT_EQ(second.first_line(1s), "") << "no ready line";
    EXPECT_NE(second.error_text().find("already in use"), std::string::npos);
}

TEST(Executable, AnswersHelpAndRefusesUnknownArguments) {
    struct Case {
        std::vector<std::string> args;
        bool succeeds;
    };
    for (const Case& c : std::vector<Case>{{{"--help"}, true},
                                           {{"--port", "70000"}, false},
                                           {{"--seed", "everything"}, false},
                                           {{"--album-photos", "60"}, false},
                                           {{"--seed", "demo", "--album-photos", "101"}, false},
                                           {{"--seed", "demo", "--album-photos", "-1"}, false},
                                           {{"--seed", "demo", "--album-photos", "6O"}, false},
                                           {{"--listen", "localhost"}, false},
                                           {{"--listen", "192.168.1"}, false},
                                           {{"--listen", "::1"}, false},
                                           {{"--web", ""}, false},
                                           {{"--web"}, false},
                                           {{"--verbose"}, false}}) {
        Child child(c.args);
        const int code = child.wait();
        ASSERT_NE(code, -1) << c.args[0];
        EXPECT_EQ(code == 0, c.succeeds) << c.args[0];
    }
}

}  // namespace
}  // namespace standin::testing
