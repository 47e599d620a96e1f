#include "runner.h"

#include "coordinates.h"
#include "files.h"

#include "engine/query.h"

#include <algorithm>
#include <charconv>

namespace tour {

namespace {

constexpr double kPatienceMs = 10000;
constexpr double kPollMs = 50;
// A finger rests this long between touching and lifting.
constexpr double kTapMs = 80;
// A dragging finger moves once per frame, and for this long unless the line says otherwise.
constexpr double kFrameMs = 16;
constexpr double kDragMs = 300;
// A holding finger rests this long at the end of its drag before it lifts.
constexpr double kHoldMs = 250;
// A drag until a text shows is made this many times at most.
constexpr int kDragsUntil = 30;

std::optional<double> number(const std::string& word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// "#3" → 3.
std::optional<int> fieldIndex(const std::string& word) {
    if (word.size() < 2 || word[0] != '#') return std::nullopt;
    const auto n = number(word.substr(1));
    if (!n || *n < 1 || *n != static_cast<int>(*n)) return std::nullopt;
    return static_cast<int>(*n);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "40%" → 0.4.
std::optional<double> share(const std::string& word) {
    if (word.size() < 2 || word.back() != '%') return std::nullopt;
    const auto n = number(word.substr(0, word.size() - 1));
    if (!n || *n < 0 || *n > 100) return std::nullopt;
    return *n / 100;
}

// A drag's words without its `until "TEXT"`, and that text.
struct DragWords {
    std::vector<std::string> words;
    std::optional<std::string> until;
};

DragWords dragWords(const std::vector<std::string>& w) {
    DragWords d{w, std::nullopt};
    if (w.size() >= 3 && w[w.size() - 2] == "until") {
        d.until = w.back();
        d.words.resize(w.size() - 2);
    }
    return d;
}

// A file word that names a variable must find it set before the tour starts.
std::string checkFile(const std::string& word, bool checkFiles) {
    if (!checkFiles) return word.empty() ? "no file named" : std::string();
    return resolveTourPath(word, ".").error;
}

// The phone's own commands: position, photo library, SMS; nothing for any other command.
std::optional<std::string> checkDeviceLine(const TourLine& line, bool checkFiles) {
    const auto& w = line.words;
    const std::string& command = w.front();
    if (command == "position") {
        if (w.size() == 2 && w[1] == "none") return std::string();
        if (w.size() != 3) return "usage: position LAT LON | position none";
        if (!parseGeoPoint(w[1], w[2])) return "the position is no latitude (±90) and longitude (±180) in degrees";
        return std::string();
    }
    if (command == "pick") {
        if (w.size() != 2) return "usage: pick FILE | pick cancel";
        if (w[1] == "cancel") return std::string();
        return checkFile(w[1], checkFiles);
    }
    if (command == "typeotp") {
        if (w.size() != 3) return "usage: typeotp \"PLACEHOLDER\" FILE or typeotp #N FILE";
        return checkFile(w[2], checkFiles);
    }
    return std::nullopt;
}

}  // namespace

std::string checkTourLine(const TourLine& line, bool checkFiles) {
    const auto& w = line.words;
    const std::string& command = w.front();
    const size_t args = w.size() - 1;
    auto wants = [&](size_t n, const char* usage) { return args == n ? std::string() : std::string("usage: ") + usage; };
    if (auto device = checkDeviceLine(line, checkFiles)) return *device;
    if (command == "wait") {
        if (args != 1 || !number(w[1]) || *number(w[1]) < 0) return "usage: wait MS";
        return {};
    }
    if (command == "tap") {
        const char* usage = "usage: tap \"TEXT\" | tap icon NAME | tap field #N | tap field \"PLACEHOLDER\" | tap key \"LABEL\"";
        if (args == 1) return {};
        if (args != 2 || (w[1] != "icon" && w[1] != "field" && w[1] != "key")) return usage;
        return {};
    }
    if (command == "tapat") {
        const char* usage = "usage: tapat X Y | tapat \"TEXT\" DX DY";
        if (args == 2 && number(w[1]) && number(w[2])) return {};
        if (args == 3 && number(w[2]) && number(w[3])) return {};
        return usage;
    }
    if (command == "drag") {
        const char* usage = "usage: drag X1 Y1 X2 Y2 [MS] [hold] | drag X1 Y1 X2 Y2 [MS] until \"TEXT\"";
        const DragWords d = dragWords(w);
        const bool hold = d.words.size() >= 6 && d.words.back() == "hold";
        if (hold && d.until) return usage;
        const size_t numbers = d.words.size() - 1 - (hold ? 1 : 0);
        if (numbers != 4 && numbers != 5) return usage;
        for (size_t i = 1; i <= numbers; ++i)
            if (!number(d.words[i])) return usage;
        if (numbers == 5 && *number(d.words[5]) < 0) return usage;
        return {};
    }
    if (command == "upload") {
        if (args == 2 && w[1] == "hold" && share(w[2])) return {};
        if (args == 1 && (w[1] == "held" || w[1] == "release")) return {};
        return "usage: upload hold P% | upload held | upload release";
    }
    if (command == "type") return wants(2, "type \"PLACEHOLDER\" \"TEXT\" or type #N \"TEXT\"");
    if (command == "alert") return wants(1, "alert \"LABEL\"");
    if (command == "expect") {
        if (args != 2 || (w[1] != "scene" && w[1] != "text" && w[1] != "alert"))
            return "usage: expect scene NAME | expect text \"TEXT\" | expect alert \"TEXT\"";
        return {};
    }
    if (command == "back") return wants(0, "back");
    if (command == "push") {
        if (args != 1 && args != 2) return "usage: push \"MESSAGE\" [JSON]";
        if (args == 2 && engine::Json::parse(w[2], nullptr, false).is_discarded()) return "the data is no JSON";
        return {};
    }
    if (command == "shot") return wants(1, "shot NAME");
    return "unknown command " + command;
}

Runner::Runner(ParsedTour script, Host& host, bool checkFiles)
    : script_(std::move(script)), host_(host), checkFiles_(checkFiles), engine_(host.engine()) {}

Runner::~Runner() { *alive_ = false; }

void Runner::start() {
    host_.holdUploadsWith(uploads_);
    // A script that cannot run fails from the host's loop too, as any failing line does.
    host_.after(0, [this] {
        if (!script_.error.empty()) {
            current_ = &script_.errorAt;
            fail(script_.error);
            return;
        }
        for (const TourLine& line : script_.lines) {
            const std::string problem = checkTourLine(line, checkFiles_);
            if (!problem.empty()) {
                current_ = &line;
                fail(problem);
                return;
            }
        }
        next();
    });
}

void Runner::next() {
    if (ended_) return;
    if (index_ >= script_.lines.size()) {
        ended_ = true;
        host_.finish(true, "The tour ended after line " +
                               std::to_string(script_.lines.empty() ? 0 : script_.lines.back().number) + ".");
        return;
    }
    current_ = &script_.lines[index_++];
    host_.say("line " + std::to_string(current_->number) + ": " + current_->text);
    run(*current_);
}

void Runner::fail(const std::string& why) {
    if (ended_) return;
    ended_ = true;
    ready_ = nullptr;
    act_ = nullptr;
    const std::string message = "line " + std::to_string(current_->number) + ": " + current_->text + ": " + why;
    host_.say(message);
    host_.finish(false, message);
}

std::function<void(std::string)> Runner::thenGoOn() {
    return [this, alive = std::weak_ptr<bool>(alive_)](const std::string& error) {
        if (alive.expired()) return;
        if (!error.empty())
            fail(error);
        else
            goOn();
    };
}

void Runner::when(Ready ready, std::function<void()> act) {
    ready_ = std::move(ready);
    act_ = std::move(act);
    waitedMs_ = 0;
    poll();
}

void Runner::poll() {
    if (!ready_ || ended_) return;
    std::optional<std::string> why = host_.busy() ? std::optional<std::string>("the app is busy") : ready_();
    if (!why) {
        ready_ = nullptr;
        auto act = std::move(act_);
        act();
        return;
    }
    if (waitedMs_ >= kPatienceMs) {
        fail(*why);
        return;
    }
    waitedMs_ += kPollMs;
    host_.after(kPollMs, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) poll();
    });
}

void Runner::afterEvents() {
    host_.deliver([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) goOn();
    });
}

void Runner::goOn() {
    host_.after(0, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) next();
    });
}

std::optional<std::string> Runner::canTouch() const {
    if (engine_.scenes().busy()) return "a scene change is running";
    // A finger lands where the agent sees the target: not while the screen still slides. A
    // toast fading above it moves nothing under the finger.
    if (engine_.tweens().movesOutside(engine_.overlay())) return "the screen is still moving";
    if (!host_.openAlerts().empty()) return "an alert is open";
    return host_.touchBlocked();
}

void Runner::tap(engine::Point at) {
    auto touch = [this, at](engine::TouchPhase phase) {
        engine::TouchEvent event;
        event.phase = phase;
        event.x = event.xStart = at.x;
        event.y = event.yStart = at.y;
        host_.deliver([&engine = engine_, event] { engine.touch(event); });
    };
    touch(engine::TouchPhase::Began);
    host_.after(kTapMs, [this, touch, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        touch(engine::TouchPhase::Ended);
        afterEvents();
    });
}

void Runner::drag(engine::Point from, engine::Point to, double ms, bool hold, std::function<void()> lifted) {
    auto touch = [this, from](engine::TouchPhase phase, engine::Point at) {
        engine::TouchEvent event;
        event.phase = phase;
        event.x = at.x;
        event.y = at.y;
        event.xStart = from.x;
        event.yStart = from.y;
        host_.deliver([&engine = engine_, event] { engine.touch(event); });
    };
    touch(engine::TouchPhase::Began, from);
    const int steps = std::max(1, static_cast<int>(ms / kFrameMs));
    auto step = std::make_shared<std::function<void(int)>>();
    // The function holds itself only through the timers it starts; the last step lets it go.
    *step = [this, touch, from, to, steps, hold, lifted, self = std::weak_ptr(step),
             alive = std::weak_ptr<bool>(alive_)](int n) {
        if (alive.expired()) return;
        const double f = static_cast<double>(n) / steps;
        const engine::Point at{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        if (n < steps) {
            touch(engine::TouchPhase::Moved, at);
            host_.after(kFrameMs, [next = self.lock(), n] { (*next)(n + 1); });
            return;
        }
        touch(engine::TouchPhase::Moved, to);
        if (!hold) {
            touch(engine::TouchPhase::Ended, to);
            host_.deliver(lifted);
            return;
        }
        // The finger rests before it lifts: the list stops where it is, without a glide that
        // would differ with the frames' timing.
        host_.after(kHoldMs, [this, touch, to, lifted, alive] {
            if (alive.expired()) return;
            touch(engine::TouchPhase::Moved, to);
            touch(engine::TouchPhase::Ended, to);
            host_.deliver(lifted);
        });
    };
    host_.after(kFrameMs, [step] { (*step)(1); });
}

void Runner::dragUntil(engine::Point from, engine::Point to, double ms, std::string text, int left) {
    // Looked for at rest, before each drag: a text already shown whole needs none.
    when([this] { return canTouch(); },
         [this, from, to, ms, text, left] {
             if (shownWhole(text)) return goOn();
             if (left <= 0)
                 return fail("\"" + text + "\" is not shown whole after " + std::to_string(kDragsUntil) + " drags");
             drag(from, to, ms, true, [this, from, to, ms, text, left, alive = std::weak_ptr<bool>(alive_)] {
                 if (!alive.expired()) dragUntil(from, to, ms, text, left - 1);
             });
         });
}

bool Runner::shownWhole(const std::string& text) const {
    const engine::Size content = engine_.content();
    for (const auto& found : engine::findShownTexts(engine_.stage(), text, content)) {
        const auto visible = engine::visibleBounds(*found);
        const engine::Bounds whole = found->contentBounds();
        if (visible && visible->yMin <= whole.yMin && visible->yMax >= whole.yMax && whole.yMin >= 0 &&
            whole.yMax <= content.height)
            return true;
    }
    const auto fields = engine::shownTextFields(engine_.stage(), content);
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f->placeholder == text; });
}

std::optional<std::string> Runner::shownField(const std::string& which,
                                              std::shared_ptr<engine::TextField>& field) const {
    const auto shown = engine::shownTextFields(engine_.stage(), engine_.content());
    if (const auto index = fieldIndex(which)) {
        if (static_cast<size_t>(*index) > shown.size()) return std::to_string(shown.size()) + " fields are shown";
        field = shown[*index - 1];
    } else {
        const auto it =
            std::find_if(shown.begin(), shown.end(), [&](const auto& f) { return f->placeholder == which; });
        if (it == shown.end()) return "no field with the placeholder \"" + which + "\" is shown";
        field = *it;
    }
    if (!host_.hasInput(*field)) return "the field has no input yet";
    return std::nullopt;
}

void Runner::tapText(const std::string& text, engine::Point offset) {
    auto at = std::make_shared<engine::Point>();
    when(
        [this, text, offset, at]() -> std::optional<std::string> {
            if (auto why = canTouch()) return why;
            const auto found = engine::findShownTexts(engine_.stage(), text, engine_.content());
            if (found.empty()) return "no text \"" + text + "\" is shown";
            const engine::Bounds b = found.front()->contentBounds();
            *at = {(b.xMin + b.xMax) / 2 + offset.x, (b.yMin + b.yMax) / 2 + offset.y};
            return std::nullopt;
        },
        [this, at] { tap(*at); });
}

void Runner::tapNamed(const std::string& kind, const std::string& name) {
    if (kind == "icon") {
        auto at = std::make_shared<engine::Point>();
        when(
            [this, name, at]() -> std::optional<std::string> {
                if (auto why = canTouch()) return why;
                const auto found = engine::findShownImages(engine_.stage(), name, engine_.content());
                if (found.empty()) return "no picture \"" + name + "\" is shown";
                const engine::Bounds b = found.front()->contentBounds();
                *at = {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
                return std::nullopt;
            },
            [this, at] { tap(*at); });
    } else if (kind == "field") {
        auto field = std::make_shared<std::shared_ptr<engine::TextField>>();
        when(
            [this, name, field]() -> std::optional<std::string> {
                if (auto why = canTouch()) return why;
                return shownField(name, *field);
            },
            [this, field] {
                host_.focusField(**field);
                afterEvents();
            });
    } else {
        when(
            [this, name]() -> std::optional<std::string> {
                if (auto why = canTouch()) return why;
                return host_.findKey(name);
            },
            [this] {
                host_.pressKey();
                afterEvents();
            });
    }
}

bool Runner::runDevice(const TourLine& line) {
    const auto& w = line.words;
    const std::string& command = w[0];
    if (command == "position") {
        std::optional<engine::GeoPoint> at;
        if (w[1] != "none") at = parseGeoPoint(w[1], w[2]);
        host_.setPosition(at, thenGoOn());
    } else if (command == "pick") {
        std::optional<std::string> file;
        if (w[1] != "cancel") file = w[1];
        host_.choosePhoto(file, thenGoOn());
    } else if (command == "typeotp") {
        struct Otp {
            bool reading = false;
            std::optional<std::string> log;  // the file's text, once read
            std::string digits;
        };
        auto field = std::make_shared<std::shared_ptr<engine::TextField>>();
        auto otp = std::make_shared<Otp>();
        when(
            [this, which = w[1], file = w[2], field, otp]() -> std::optional<std::string> {
                if (auto why = shownField(which, *field)) return why;
                if (!otp->log) {
                    if (!otp->reading) {
                        otp->reading = true;
                        host_.readFile(file, [otp](std::optional<std::string> text) {
                            otp->reading = false;
                            otp->log = text ? std::move(text) : std::optional<std::string>();
                            if (!otp->log) otp->log = std::string();
                        });
                    }
                    if (!otp->log) return "reading " + file;
                }
                const auto found = lastOtp(*otp->log);
                if (!found) {
                    // Read again at the next look: the SMS may not be written yet.
                    otp->log.reset();
                    return file + " has no OTP message";
                }
                otp->digits = *found;
                return std::nullopt;
            },
            [this, field, otp] {
                // The digits are a secret like a PIN: only their number is said.
                host_.say("typing an OTP of " + std::to_string(otp->digits.size()) + " digits");
                host_.typeInto(**field, otp->digits);
                afterEvents();
            });
    } else {
        return false;
    }
    return true;
}

void Runner::run(const TourLine& line) {
    if (runDevice(line)) return;
    const auto& w = line.words;
    const std::string& command = w[0];
    const engine::Size content = engine_.content();

    if (command == "wait") {
        host_.after(*number(w[1]), [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) next();
        });
    } else if (command == "tap" && w.size() == 3) {
        tapNamed(w[1], w[2]);
    } else if (command == "tap") {
        tapText(w[1], {0, 0});
    } else if (command == "tapat" && w.size() == 4) {
        tapText(w[1], {*number(w[2]), *number(w[3])});
    } else if (command == "tapat") {
        const engine::Point at{*number(w[1]), *number(w[2])};
        when([this] { return canTouch(); }, [this, at] { tap(at); });
    } else if (command == "drag") {
        const DragWords d = dragWords(w);
        const auto& dw = d.words;
        const engine::Point from{*number(dw[1]), *number(dw[2])};
        const engine::Point to{*number(dw[3]), *number(dw[4])};
        const bool hold = dw.back() == "hold";
        const double ms = dw.size() > (hold ? 6u : 5u) ? *number(dw[5]) : kDragMs;
        if (d.until)
            dragUntil(from, to, ms, *d.until, kDragsUntil);
        else
            when([this] { return canTouch(); }, [this, from, to, ms, hold] {
                drag(from, to, ms, hold, [this, alive = std::weak_ptr<bool>(alive_)] {
                    if (!alive.expired()) goOn();
                });
            });
    } else if (command == "upload" && w[1] == "hold") {
        uploads_.hold(*share(w[2]));
        goOn();
    } else if (command == "upload" && w[1] == "held") {
        when(
            [this]() -> std::optional<std::string> {
                if (!uploads_.held()) return "no upload is held";
                return std::nullopt;
            },
            [this] { goOn(); });
    } else if (command == "upload") {
        host_.deliver([hold = uploads_]() mutable { hold.release(); });
        goOn();
    } else if (command == "type") {
        auto field = std::make_shared<std::shared_ptr<engine::TextField>>();
        when(
            [this, which = w[1], field]() -> std::optional<std::string> {
                // Nothing behind an open alert takes typing.
                if (!host_.openAlerts().empty()) return "an alert is open";
                return shownField(which, *field);
            },
            [this, field, text = w[2]] {
                host_.typeInto(**field, text);
                afterEvents();
            });
    } else if (command == "alert") {
        auto button = std::make_shared<size_t>();
        when(
            [this, label = w[1], button]() -> std::optional<std::string> {
                const auto open = host_.openAlerts();
                if (open.empty()) return "no alert is open";
                const auto& buttons = open.back().buttons;
                const auto it = std::find(buttons.begin(), buttons.end(), label);
                if (it != buttons.end()) {
                    *button = static_cast<size_t>(it - buttons.begin());
                    return std::nullopt;
                }
                std::string labels;
                for (const std::string& existing : buttons) labels += (labels.empty() ? "\"" : ", \"") + existing + "\"";
                return "the newest alert has no button \"" + label + "\" (it has " + labels + ")";
            },
            [this, button] {
                host_.pressAlert(*button);
                afterEvents();
            });
    } else if (command == "expect" && w[1] == "scene") {
        when(
            [this, name = w[2]]() -> std::optional<std::string> {
                if (engine_.scenes().busy()) return "a scene change is running";
                if (engine_.tweens().movesOutside(engine_.overlay())) return "the screen is still moving";
                const std::string& current = engine_.scenes().currentName();
                if (current != name) return "the scene is \"" + current + "\"";
                return std::nullopt;
            },
            [this] { goOn(); });
    } else if (command == "expect") {
        const bool onAlertOnly = w[1] == "alert";
        when(
            [this, text = w[2], content, onAlertOnly]() -> std::optional<std::string> {
                for (const engine::AlertSpec& a : host_.openAlerts()) {
                    if (onAlertOnly ? contains(a.title, text) || contains(a.message, text)
                                    : a.title == text || a.message == text)
                        return std::nullopt;
                }
                if (!onAlertOnly && !engine::findShownTexts(engine_.stage(), text, content).empty())
                    return std::nullopt;
                return onAlertOnly ? "no open alert says \"" + text + "\"" : "\"" + text + "\" is not shown";
            },
            [this] { goOn(); });
    } else if (command == "back") {
        when([] { return std::optional<std::string>(); },
             [this] {
                 host_.pressBack();
                 afterEvents();
             });
    } else if (command == "push") {
        std::optional<engine::Json> data;
        if (w.size() > 2) data = engine::Json::parse(w[2]);
        when(
            [this]() -> std::optional<std::string> {
                if (!host_.hasNotificationHandler()) return "the app has not set up push notifications";
                return std::nullopt;
            },
            [this, message = w[1], data] {
                host_.notify(message, data);
                afterEvents();
            });
    } else if (command == "shot") {
        // A shot shows the screen at rest: a fade or a slide caught halfway differs from run
        // to run. A toast waiting to fade out is at rest.
        when(
            [this]() -> std::optional<std::string> {
                if (engine_.scenes().busy()) return "a scene change is running";
                if (engine_.tweens().moving()) return "the screen is still moving";
                return std::nullopt;
            },
            [this, name = w[1]] { host_.shot(name, *current_, thenGoOn()); });
    }
}

}  // namespace tour
