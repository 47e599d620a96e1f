#include "frame_log.h"

#include "clocks.h"

#include <QMetaEnum>
#include <QThread>

#include <cxxabi.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace qtplatform {

namespace {

double threadCpuMs() { return clockMs(CLOCK_THREAD_CPUTIME_ID); }

// The function that made a function object, from the compiler's name of its type:
// "qtplatform::Tour::tap(engine::Point)::{lambda()#1}" → "Tour::tap".
std::string maker(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    constexpr std::string_view anonymous = "(anonymous namespace)::";
    for (auto at = name.find(anonymous); at != std::string::npos; at = name.find(anonymous))
        name.erase(at, anonymous.size());
    name = name.substr(0, std::min(name.find('('), name.find("::{")));
    if (const auto space = name.rfind(' '); space != std::string::npos) name.erase(0, space + 1);
    // Class and function, without the namespaces around them.
    if (const auto last = name.rfind("::"); last != std::string::npos && last > 0)
        if (const auto before = name.rfind("::", last - 1); before != std::string::npos) name.erase(0, before + 2);
    return name.empty() ? "event" : name;
}

struct Cause {
    std::string_view maker;  // the start of the sender's "Class::function"
    std::string_view cause;
};

// Who sends what into the engine on this platform. The first match wins.
constexpr std::array kCauses{
    Cause{"Canvas::sendTouch", "touch"},
    Cause{"Tour::tap", "touch"},
    Cause{"Tour::", "tour"},
    Cause{"PhoneWindow::", "key"},
    Cause{"NativeFields::", "typing"},
    Cause{"Alerts::", "alert"},
    Cause{"Network::answered", "reply"},
    Cause{"Network::progressed", "upload"},
    Cause{"Network::download", "download"},
    Cause{"Positioning::", "position"},
    Cause{"PhotoLibrary::", "photo"},
    Cause{"Keychain::", "keychain"},
    Cause{"QtPlatform::deliverNotification", "push"},
    Cause{"QtPlatform::exitApp", "exit"},
};

// "other:" with the Qt event's type and its receiver's name (or class): Qt's own work, or a
// result that a worker thread sent back and that has yet to enter the engine.
std::string otherEvent(const QObject& receiver, const QEvent& event) {
    const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    const char* type = types.valueToKey(event.type());
    std::string name = "other:" + (type ? std::string(type) : std::to_string(event.type()));
    const QString receiverName = receiver.objectName();
    name += '@';
    name += receiverName.isEmpty() ? receiver.metaObject()->className() : receiverName.toStdString();
    return name;
}

bool paints(QEvent::Type type) {
    return type == QEvent::UpdateRequest || type == QEvent::Paint || type == QEvent::Expose ||
           type == QEvent::UpdateLater;
}

}  // namespace

std::unique_ptr<FrameLog> FrameLog::open(const std::filesystem::path& file, std::string& error) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out) {
        error = "cannot write the frame log " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    std::fputs("# orvani-agent frame log: one line per stretch of work on the event thread\n"
               "# start_ms wall_ms cpu_ms what=ms ...\n",
               out);
    return std::unique_ptr<FrameLog>(new FrameLog(out));
}

FrameLog::FrameLog(std::FILE* out) : out_(out), openedMs_(nowMs()) {}

FrameLog::~FrameLog() {
    if (inFrame_) finishFrame();
    std::fclose(out_);
}

double FrameLog::nowMs() { return clockMs(CLOCK_MONOTONIC); }

void FrameLog::watchScreenshots(std::filesystem::path folder) {
    shots_ = std::move(folder);
    screenshotWritten();
}

void FrameLog::eventBegins(const QObject& receiver, const QEvent& event) {
    double now = nowMs();
    if (inFrame_ && now - frameEndMs_ >= kGapMs) {
        finishFrame();
        // Writing the line is no part of the next frame.
        now = nowMs();
    }
    if (!inFrame_) {
        inFrame_ = true;
        frameStartMs_ = now;
        frameCpuStartMs_ = threadCpuMs();
        parts_.clear();
    }
    eventStartMs_ = now;
    reportedMs_ = 0;
    eventPaints_ = paints(event.type());
    other_ = eventPaints_ ? std::string() : otherEvent(receiver, event);
}

void FrameLog::eventEnds() {
    const double now = nowMs();
    frameEndMs_ = now;
    frameCpuEndMs_ = threadCpuMs();
    // What the driver reported is named already; the rest of its event is its own bookkeeping.
    const double rest = now - eventStartMs_ - reportedMs_;
    const bool shot = screenshotWritten();
    if (eventPaints_)
        add("paint", rest);
    else if (shot)
        add("screenshot", rest);
    else if (reportedMs_ == 0)
        add(rest >= kNamedOtherMs ? std::string_view(other_) : "other", rest);
}

void FrameLog::ran(std::string_view what, double ms) {
    if (!inFrame_) return;
    add(what, ms);
    reportedMs_ += ms;
}

const std::string& FrameLog::causeOf(const std::type_info& event) {
    const auto known = causes_.find(event);
    if (known != causes_.end()) return known->second;
    std::string name = maker(event);
    std::string cause = name == "main" ? "launch" : name;
    for (const Cause& c : kCauses) {
        if (name.rfind(c.maker, 0) == 0) {
            cause = c.cause;
            break;
        }
    }
    return causes_.emplace(event, std::move(cause)).first->second;
}

void FrameLog::add(std::string_view what, double ms) {
    for (Part& part : parts_) {
        if (part.what == what) {
            part.ms += ms;
            return;
        }
    }
    parts_.push_back({std::string(what), ms});
}

void FrameLog::finishFrame() {
    inFrame_ = false;
    std::fprintf(out_, "%.3f %.3f %.3f", frameStartMs_ - openedMs_, frameEndMs_ - frameStartMs_,
                 frameCpuEndMs_ - frameCpuStartMs_);
    for (const Part& part : parts_) std::fprintf(out_, " %s=%.3f", part.what.c_str(), part.ms);
    std::fputc('\n', out_);
    std::fflush(out_);
}

// Counted rather than dated: a folder's time of change moves in steps of the kernel's tick.
bool FrameLog::screenshotWritten() {
    if (!shots_) return false;
    std::error_code error;
    std::size_t files = 0;
    for (std::filesystem::directory_iterator it(*shots_, error), end; !error && it != end; it.increment(error)) ++files;
    const bool added = files > shotsSeen_;
    shotsSeen_ = files;
    return added;
}

bool LoggedApplication::notify(QObject* receiver, QEvent* event) {
    if (!log_ || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    // Ends the event also when the handler throws.
    struct Depth {
        LoggedApplication& app;
        ~Depth() {
            if (--app.depth_ == 0) app.log_->eventEnds();
        }
    };
    if (depth_ == 0) log_->eventBegins(*receiver, *event);
    ++depth_;
    const Depth depth{*this};
    return QApplication::notify(receiver, event);
}

}  // namespace qtplatform
