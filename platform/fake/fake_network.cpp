// The fake platform's network: scripted replies, the record of requests, and downloads.
#include "fake_platform.h"

#include "engine/engine.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fake {

namespace {

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool sameLetters(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool isWebAddress(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

}  // namespace

ScriptedReply ScriptedReply::json(const engine::Json& value, double delayMs) {
    ScriptedReply reply;
    reply.body = value.dump();
    reply.delayMs = delayMs;
    return reply;
}

ScriptedReply ScriptedReply::text(std::string body) {
    ScriptedReply reply;
    reply.body = std::move(body);
    return reply;
}

ScriptedReply ScriptedReply::noBody() { return {}; }

ScriptedReply ScriptedReply::failure(std::string why) {
    ScriptedReply reply;
    reply.transportFailure = true;
    reply.error = std::move(why);
    return reply;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& h : headers) {
        if (sameLetters(h.name, name)) return h.value;
    }
    return std::nullopt;
}

void FakePlatform::reply(std::string match, ScriptedReply reply) {
    auto it = std::find_if(queued_.begin(), queued_.end(), [&](const auto& q) { return q.first == match; });
    if (it == queued_.end()) it = queued_.insert(queued_.end(), {std::move(match), {}});
    it->second.push_back(std::move(reply));
}

std::vector<RecordedRequest> FakePlatform::requestsTo(std::string_view match) const {
    std::vector<RecordedRequest> found;
    std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(found),
                 [&](const RecordedRequest& r) { return endsWith(r.url, match); });
    return found;
}

std::optional<RecordedRequest> FakePlatform::lastRequestTo(std::string_view match) const {
    auto it = std::find_if(requests_.rbegin(), requests_.rend(),
                           [&](const RecordedRequest& r) { return endsWith(r.url, match); });
    if (it == requests_.rend()) return std::nullopt;
    return *it;
}

void FakePlatform::replyAlways(std::string match, ScriptedReply reply) {
    standing_[std::move(match)] = std::move(reply);
}

std::optional<ScriptedReply> FakePlatform::takeReply(const std::string& url) {
    std::deque<ScriptedReply>* queue = nullptr;
    size_t longest = 0;
    for (auto& [match, replies] : queued_) {
        if (!replies.empty() && endsWith(url, match) && (!queue || match.size() > longest)) {
            queue = &replies;
            longest = match.size();
        }
    }
    if (queue) {
        ScriptedReply reply = std::move(queue->front());
        queue->pop_front();
        return reply;
    }
    const ScriptedReply* standing = nullptr;
    for (const auto& [match, reply] : standing_) {
        if (endsWith(url, match) && (!standing || match.size() > longest)) {
            standing = &reply;
            longest = match.size();
        }
    }
    if (standing) return *standing;
    return std::nullopt;
}

void FakePlatform::request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                           std::function<void(const engine::HttpResponse&)> done) {
    RecordedRequest record;
    record.time = now_;
    record.url = request.url;
    record.method = request.method;
    record.headers = request.headers;
    record.body = request.body;
    if (auto decoded = engine::Json::parse(request.body, nullptr, false); !decoded.is_discarded())
        record.json = std::move(decoded);
    record.timeoutMs = request.timeoutMs;
    if (request.upload) {
        const engine::UploadFile& file = *request.upload;
        record.upload = RecordedUpload{file.fieldName, file.fileName, file.contentType, readFile(file.path)};
    }
    requests_.push_back(std::move(record));

    auto deliver = [done = std::move(done)](engine::HttpResponse response) {
        return [done, response = std::move(response)] { done(response); };
    };
    const std::optional<ScriptedReply> reply = takeReply(request.url);
    if (!reply) {
        schedule(0, deliver({false, "no scripted reply for " + request.url, 0, false, {}}));
        return;
    }
    if (progress) {
        const size_t steps = reply->progress.size();
        for (size_t i = 0; i < steps; ++i) {
            const double at = reply->delayMs * static_cast<double>(i + 1) / static_cast<double>(steps + 1);
            schedule(at, [progress, step = reply->progress[i]] { progress(step); });
        }
    }
    if (reply->transportFailure) {
        schedule(reply->delayMs, deliver({false, reply->error, 0, false, {}}));
        return;
    }
    // The body is read by the request's reader, as the Qt network's transfer thread does.
    engine::HttpResponse response{true, {}, reply->status, reply->body.has_value(), reply->body.value_or("")};
    if (readsBodies_) engine::readBody(response, request.readBody);
    schedule(reply->delayMs, deliver(std::move(response)));
}

void FakePlatform::serveDownload(std::string url, std::string bytes, double delayMs) {
    downloadScripts_[std::move(url)] = {std::move(bytes), delayMs};
}

void FakePlatform::failDownload(std::string url, double delayMs) {
    downloadScripts_[std::move(url)] = {std::nullopt, delayMs};
}

void FakePlatform::download(const std::string& url, const std::string& fileName,
                            std::function<void(const engine::DownloadEvent&)> listener) {
    using Phase = engine::DownloadEvent::Phase;
    downloads_.push_back({now_, url, fileName});
    auto ended = [listener, fileName](bool isError) { listener({Phase::Ended, isError, fileName}); };

    auto script = downloadScripts_.find(url);
    if (!isWebAddress(url) || script == downloadScripts_.end()) {
        schedule(0, [ended] { ended(true); });
        return;
    }
    const DownloadScript& served = script->second;
    if (!served.bytes) {
        schedule(served.delayMs, [ended] { ended(true); });
        return;
    }
    schedule(0, [listener, fileName] { listener({Phase::Began, false, fileName}); });
    schedule(served.delayMs, [ended, path = pathFor(fileName, engine::Folder::Caches), bytes = *served.bytes] {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        out.close();
        ended(!out);
    });
}

}  // namespace fake
