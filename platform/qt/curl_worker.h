// One thread that runs every HTTP transfer of the app through a curl multi handle, so that
// name look-ups, TLS handshakes, certificate loading and file writes never hold up the event
// thread.
//
// Dos and don'ts:
// - A Transfer is set up, run and finished on the worker thread; it reports to the event thread
//   only by posting closures of plain data (see Network), never by calling app code itself.
// - Every transfer goes out on a connection of its own and is sent once: no connection is
//   reused, so curl never resends a request on a connection that closed under it, and HTTP/2
//   (whose refused streams curl retries) is never spoken.
// - finished() is called exactly once for every transfer that was added, unless the worker is
//   destroyed first; then the transfers still running are dropped unfinished.
#pragma once

#include <curl/curl.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qtplatform {

class Transfer {
public:
    virtual ~Transfer() = default;
    // Sets up `easy` (which carries the settings every transfer shares). A non-empty result
    // says why the transfer cannot start; nothing is then sent and finished() gets it.
    virtual std::string prepare(CURL* easy) = 0;
    // `error` is empty when the exchange completed (whatever the HTTP status).
    virtual void finished(CURL* easy, const std::string& error) = 0;
};

class CurlWorker {
public:
    // `shared` is applied to every easy handle before its transfer's own settings.
    explicit CurlWorker(void (*shared)(CURL* easy, void* context), void* context);
    ~CurlWorker();
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    // Any thread; the transfer starts on the worker thread.
    void add(std::unique_ptr<Transfer> transfer);

private:
    void run();

    void (*shared_)(CURL*, void*);
    void* context_;
    std::mutex mutex_;
    std::deque<std::unique_ptr<Transfer>> queued_;
    bool stopping_ = false;
    CURLM* multi_ = nullptr;  // set before the thread starts; curl_multi_wakeup is thread-safe
    std::thread thread_;
};

}  // namespace qtplatform
