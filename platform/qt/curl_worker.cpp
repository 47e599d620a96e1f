/*
 * Runs HTTP transfers on one background thread through a curl multi handle. Callers put transfers
 * in a queue under the mutex and wake the thread, which takes them over, prepares them and drives
 * them together. The running table belongs to that thread alone and needs no lock. finished() is
 * called there too, so it holds up the other transfers while it runs.
 */
#include "curl_worker.h"

#include <unordered_map>
#include <utility>

namespace qtplatform {

namespace {

void initialiseCurlOnce() {
    [[maybe_unused]] static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
}

// A transfer in flight with curl's own words for what went wrong.
struct Flight {
    std::unique_ptr<Transfer> transfer;
    char error[CURL_ERROR_SIZE] = {};
};
using Running = std::unordered_map<CURL*, std::unique_ptr<Flight>>;

// Takes the flight out of the table but keeps it alive to the end, because the easy handle points
// into its error buffer. The handle is cleaned up only after finished(), which may still query it.
void end(Running& running, CURLM* multi, CURL* easy, CURLcode code) {
    auto it = running.find(easy);
    if (it == running.end()) return;
    std::unique_ptr<Flight> flight = std::move(it->second);
    running.erase(it);
    curl_multi_remove_handle(multi, easy);
    std::string error;
    if (code != CURLE_OK) error = *flight->error ? flight->error : curl_easy_strerror(code);
    flight->transfer->finished(easy, error);
    curl_easy_cleanup(easy);
}

}  // namespace

CurlWorker::CurlWorker(void (*shared)(CURL* easy, void* context), void* context) : shared_(shared), context_(context) {
    initialiseCurlOnce();
    // The multi handle must exist before the thread that uses it starts; the destructor joins the
    // thread before freeing it.
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
}

void CurlWorker::add(std::unique_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
}

void CurlWorker::run() {
    // TLS sessions are shared so that a fresh connection to the same host resumes instead of
    // doing a full handshake; only this thread uses the share, so it needs no locks.
    CURLSH* share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    Running running;

    for (;;) {
        std::deque<std::unique_ptr<Transfer>> starting;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            // Swapping empties the queue in one step, so prepare() runs without the lock and add()
            // does not wait for it.
            starting.swap(queued_);
        }
        for (auto& transfer : starting) {
            auto flight = std::make_unique<Flight>();
            flight->transfer = std::move(transfer);
            CURL* easy = curl_easy_init();
            shared_(easy, context_);
            curl_easy_setopt(easy, CURLOPT_SHARE, share);
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, flight->error);
            const std::string refused = flight->transfer->prepare(easy);
            if (!refused.empty()) {
                // A refused transfer never enters the multi handle, so it is finished and cleaned
                // up here instead of in end().
                flight->transfer->finished(easy, refused);
                curl_easy_cleanup(easy);
                continue;
            }
            running.emplace(easy, std::move(flight));
            curl_multi_add_handle(multi_, easy);
        }

        int active = 0;
        curl_multi_perform(multi_, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE) end(running, multi_, message->easy_handle, message->data.result);
        }
        // Sleeps until there is socket activity, a wakeup or one second has passed. A wakeup sent
        // while the thread is busy makes the next poll return at once, so none is lost.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }

    // Transfers still running at the stop are dropped without a call to finished(). Their handles
    // go before the share they use.
    for (auto& [easy, flight] : running) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
    }
    running.clear();
    curl_share_cleanup(share);
}

}  // namespace qtplatform
