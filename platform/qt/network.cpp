#include "network.h"

#include "curl_worker.h"
#include "tls.h"

#include <QMetaObject>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace qtplatform {

namespace {

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// What every transfer shares: web addresses only, no redirects, HTTP/1.1 on a connection of its
// own (see curl_worker.h for why), verified TLS.
void configureShared(CURL* easy, void* context) {
    // Without this libcurl may use signals to time out a name lookup, which does not work in a
    // process with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // request() passes its address on unchecked, so this is what refuses other schemes, such as
    // file:, for it.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx reply comes back as it is: a request reports its status, a download fails on it.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // libcurl sends a request again when a reused connection turns out to be dead; a new
    // connection, closed after use, leaves no such case.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    static_cast<TrustedAuthorities*>(context)->apply(easy);
}

}  // namespace

class RequestTransfer : public Transfer {
public:
    RequestTransfer(Network& network, std::uint64_t id, engine::HttpRequest request, bool reportsProgress,
                    int timeoutMs)
        : network_(network), id_(id), request_(std::move(request)), reportsProgress_(reportsProgress),
          timeoutMs_(timeoutMs) {}

    ~RequestTransfer() override {
        curl_slist_free_all(headers_);
        curl_mime_free(form_);
    }

    std::string prepare(CURL* easy) override {
        curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str());
        for (const engine::HttpHeader& header : request_.headers) {
            if (hasLineBreak(header.name) || hasLineBreak(header.value)) return "a header holds a line break";
            // The multipart body brings its own Content-Type with the boundary.
            if (request_.upload && QString::fromStdString(header.name).compare("Content-Type", Qt::CaseInsensitive) == 0)
                continue;
            // "Name;" is curl's way of sending a header with an empty value ("Name:" removes it).
            const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
            headers_ = curl_slist_append(headers_, line.c_str());
        }
        // The body goes at once: waiting for "100 Continue" only delays servers that never send it.
        headers_ = curl_slist_append(headers_, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_);

        if (request_.upload) {
            const engine::UploadFile& upload = *request_.upload;
            // A folder opens for reading too, and would go up as an empty part.
            std::error_code ignored;
            if (!std::filesystem::is_regular_file(upload.path, ignored)) return "cannot read " + upload.path.string();
            if (std::FILE* file = std::fopen(upload.path.c_str(), "rb"))
                std::fclose(file);
            else
                return "cannot read " + upload.path.string();
            form_ = curl_mime_init(easy);
            curl_mimepart* part = curl_mime_addpart(form_);
            curl_mime_name(part, upload.fieldName.c_str());
            curl_mime_filedata(part, upload.path.c_str());
            curl_mime_filename(part, upload.fileName.c_str());
            curl_mime_type(part, upload.contentType.c_str());
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, form_);
        } else if (request_.method == "GET" && request_.body.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request_.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
        }
        if (request_.method != "POST" && request_.method != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request_.method.c_str());

        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs_));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &RequestTransfer::received);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        if (reportsProgress_) {
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &RequestTransfer::progressed);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        }
        if (request_.sent) request_.sent();
        return {};
    }

    // Only a transport failure counts as not completed: a 404 is an answer, with completed true
    // and status 404.
    void finished(CURL* easy, const std::string& error) override {
        engine::HttpResponse response;
        if (error.empty()) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            response.completed = true;
            response.status = static_cast<int>(status);
            response.hasBody = !body_.empty();
            response.body = std::move(body_);
            // Here, on the transfer thread, a long reply is decoded without holding up a frame.
            engine::readBody(response, request_.readBody);
        } else {
            response.error = error;
        }
        const std::string what = "http " + request_.method + " " + request_.url + ": " +
                                 (response.completed ? std::to_string(response.status) : "failed, " + error);
        network_.post([id = id_, what, response = std::move(response)](Network& network) mutable {
            network.answered(id, what, std::move(response));
        });
    }

private:
    static size_t received(char* data, size_t, size_t size, void* self) {
        auto& transfer = *static_cast<RequestTransfer*>(self);
        transfer.body_.append(data, size);
        if (transfer.request_.bodyGrowing) transfer.request_.bodyGrowing(transfer.body_.size());
        return size;
    }

    // libcurl calls this often, whether or not bytes moved, so a count already reported is passed
    // over: 0, 16384, 16384, 40000 posts 16384 and 40000. Returning 0 lets the transfer go on.
    static int progressed(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) {
        auto& transfer = *static_cast<RequestTransfer*>(self);
        if (sent == transfer.lastSent_ || (sent == 0 && total <= 0)) return 0;
        transfer.lastSent_ = sent;
        transfer.network_.post([id = transfer.id_, progress = engine::HttpProgress{sent, total}](Network& network) {
            network.progressed(id, progress);
        });
        return 0;
    }

    Network& network_;
    std::uint64_t id_;
    engine::HttpRequest request_;
    bool reportsProgress_;
    int timeoutMs_;
    curl_slist* headers_ = nullptr;
    curl_mime* form_ = nullptr;
    std::string body_;
    curl_off_t lastSent_ = 0;
};

class DownloadTransfer : public Transfer {
public:
    // With target maps/city.zip and id 7 the temporary file is maps/.city.zip-7.part: in the same
    // folder, so the rename stays within one file system, and with the id, so two downloads of one
    // target do not share it.
    DownloadTransfer(Network& network, std::uint64_t id, std::string url, std::filesystem::path target, int stallMs)
        : network_(network), id_(id), url_(std::move(url)), target_(std::move(target)),
          partial_(target_.parent_path() / ("." + target_.filename().string() + "-" + std::to_string(id) + ".part")),
          stallMs_(stallMs) {}

    // finished() sets file_ to null, so a file still open here belongs to a download dropped
    // midway. The error_code form keeps remove from throwing in a destructor.
    ~DownloadTransfer() override {
        if (!file_) return;
        std::fclose(file_);
        std::error_code ignored;
        std::filesystem::remove(partial_, ignored);
    }

    std::string prepare(CURL* easy) override {
        file_ = std::fopen(partial_.c_str(), "wb");
        if (!file_) return "cannot write " + target_.string();
        curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(stallMs_));
        // There is no limit on the total time: the download ends when the rate stays under 1 byte
        // a second for the stall time. The option takes whole seconds, rounded up here: 1500 ms
        // gives 2, and 500 ms gives 1, where 0 would switch the check off.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>((stallMs_ + 999) / 1000));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadTransfer::received);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        send(engine::DownloadEvent::Phase::Began, false, {});
        return {};
    }

    // `why` keeps the first reason found, in the order transport, status, closing, renaming; the
    // file is renamed only while it is empty.
    void finished(CURL* easy, const std::string& error) override {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        std::string why = error;
        // To libcurl an error page is a good transfer, so without this a 404 page would be saved
        // as the file.
        if (why.empty() && (status < 200 || status > 299)) why = "status " + std::to_string(status);
        if (file_) {
            // fclose writes out what is still buffered, so a full disk may show only here; hence
            // it comes before the rename.
            const bool written = std::fclose(file_) == 0;
            file_ = nullptr;
            std::error_code failed;
            if (why.empty() && !written) why = "cannot write " + target_.string();
            if (why.empty()) std::filesystem::rename(partial_, target_, failed);
            if (why.empty() && failed) why = "cannot write " + target_.string() + ": " + failed.message();
            if (!why.empty()) std::filesystem::remove(partial_, failed);
        }
        send(engine::DownloadEvent::Phase::Ended, !why.empty(), "download " + url_ + (why.empty() ? ": done" : ": failed, " + why));
    }

private:
    static size_t received(char* data, size_t, size_t size, void* self) {
        auto& transfer = *static_cast<DownloadTransfer*>(self);
        if (std::fwrite(data, 1, size, transfer.file_) != size) return 0;
        transfer.send(engine::DownloadEvent::Phase::Progress, false, {});
        return size;
    }

    void send(engine::DownloadEvent::Phase phase, bool isError, std::string what) {
        network_.post([id = id_, event = engine::DownloadEvent{phase, isError, target_.filename().string()},
                       what = std::move(what)](Network& network) {
            if (!what.empty()) network.log_(what);
            network.downloadEvent(id, event);
        });
    }

    Network& network_;
    std::uint64_t id_;
    std::string url_;
    std::filesystem::path target_;
    std::filesystem::path partial_;
    int stallMs_;
    std::FILE* file_ = nullptr;
};

// Build it on the event thread: receiver_ belongs to the thread that makes it, and post() runs
// events there. The worker holds a bare pointer to authorities_, which must be made first and
// outlive it.
Network::Network(Deliver deliver, Log log, const QString& extraCaFile, int defaultTimeoutMs)
    : deliver_(std::move(deliver)), log_(std::move(log)), defaultTimeoutMs_(defaultTimeoutMs),
      authorities_(std::make_unique<TrustedAuthorities>(extraCaFile.toStdString())),
      worker_(std::make_unique<CurlWorker>(&configureShared, authorities_.get())) {
    receiver_.setObjectName(QStringLiteral("network"));
}

Network::~Network() = default;

// Qt drops a queued call when its receiver is destroyed, so `this` is not used after the Network
// is gone. The queue keeps the order of posting, so Began comes ahead of Progress and Ended.
void Network::post(std::function<void(Network&)> event) {
    QMetaObject::invokeMethod(&receiver_, [this, event = std::move(event)] { event(*this); }, Qt::QueuedConnection);
}

void Network::request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                      std::function<void(const engine::HttpResponse&)> done) {
    const std::uint64_t id = nextId_++;
    const bool reportsProgress = static_cast<bool>(progress);
    const int timeoutMs = request.timeoutMs.value_or(defaultTimeoutMs_);
    // Goes in before the worker gets the transfer: an event whose id has no entry is dropped.
    pending_[id] = {std::move(progress), std::move(done), {}};
    worker_->add(std::make_unique<RequestTransfer>(*this, id, std::move(request), reportsProgress, timeoutMs));
}

void Network::download(const std::string& url, const std::filesystem::path& target,
                       std::function<void(const engine::DownloadEvent&)> listener) {
    const QUrl address(QString::fromStdString(url));
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty()) {
        log_("download " + url + ": not a web address");
        // Goes through deliver_ too, so the listener is not called from inside download(). It gets
        // Ended without a Began.
        deliver_([listener = std::move(listener), event = engine::DownloadEvent{engine::DownloadEvent::Phase::Ended,
                                                                                true, target.filename().string()}] {
            listener(event);
        });
        return;
    }
    const std::uint64_t id = nextId_++;
    pending_[id] = {{}, {}, std::move(listener)};
    worker_->add(std::make_unique<DownloadTransfer>(*this, id, url, target, defaultTimeoutMs_));
}

void Network::progressed(std::uint64_t id, engine::HttpProgress progress) {
    auto it = pending_.find(id);
    if (it == pending_.end() || !it->second.progress) return;
    deliver_([progress = it->second.progress, p = progress] { progress(p); });
}

void Network::answered(std::uint64_t id, const std::string& what, engine::HttpResponse response) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    // Taken out and the entry erased before delivery, so this id cannot be answered twice.
    auto done = std::move(it->second.done);
    pending_.erase(it);
    log_(what);
    deliver_([done = std::move(done), response = std::move(response)] { done(response); });
}

void Network::downloadEvent(std::uint64_t id, engine::DownloadEvent event) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    // Copied, because later events of the same download need it; Ended alone removes the entry.
    auto listener = it->second.listener;
    if (event.phase == engine::DownloadEvent::Phase::Ended) pending_.erase(it);
    deliver_([listener = std::move(listener), event = std::move(event)] { listener(event); });
}

}  // namespace qtplatform
