#include "tour.h"

#include "drawn_texts.h"

#include "engine/query.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

namespace qtplatform {

namespace {

constexpr int kPatienceMs = 10000;
constexpr int kPollMs = 50;
// A finger rests this long between touching and lifting.
constexpr int kTapMs = 80;
// A dragging finger moves once per frame, and for this long unless the line says otherwise.
constexpr int kFrameMs = 16;
constexpr double kDragMs = 300;
// A holding finger rests this long at the end of its drag before it lifts.
constexpr int kHoldMs = 250;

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

}  // namespace

void say(const std::string& line) {
    std::fprintf(stderr, "tour: %s\n", line.c_str());
    std::fflush(stderr);
}

std::string checkTourLine(const TourLine& line) {
    const auto& w = line.words;
    const std::string& command = w.front();
    const size_t args = w.size() - 1;
    auto wants = [&](size_t n, const char* usage) { return args == n ? std::string() : std::string("usage: ") + usage; };
    if (auto device = checkDeviceLine(line)) return *device;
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
        if (args != 2 || !number(w[1]) || !number(w[2])) return "usage: tapat X Y";
        return {};
    }
    if (command == "drag") {
        const char* usage = "usage: drag X1 Y1 X2 Y2 [MS] [hold]";
        const bool hold = args >= 5 && w.back() == "hold";
        const size_t numbers = args - (hold ? 1 : 0);
        if (numbers != 4 && numbers != 5) return usage;
        for (size_t i = 1; i <= numbers; ++i)
            if (!number(w[i])) return usage;
        if (numbers == 5 && *number(w[5]) < 0) return usage;
        return {};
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

Tour::Tour(ParsedTour script, std::filesystem::path shots, EngineDriver& driver, QtPlatform& platform,
           PhoneWindow& window)
    : script_(std::move(script)),
      shots_(std::move(shots)),
      sheet_(shots_),
      driver_(driver),
      platform_(platform),
      window_(window),
      engine_(driver.engine()) {}

void Tour::start() {
    // Failing ends the event loop, so even a script that cannot run fails from inside it.
    QTimer::singleShot(0, this, [this] {
        if (!script_.error.empty()) {
            current_ = &script_.errorAt;
            fail(script_.error);
            return;
        }
        for (const TourLine& line : script_.lines) {
            const std::string problem = checkTourLine(line);
            if (!problem.empty()) {
                current_ = &line;
                fail(problem);
                return;
            }
        }
        next();
    });
}

void Tour::next() {
    if (index_ >= script_.lines.size()) {
        sheet_.finish("The tour ended after line " + std::to_string(script_.lines.empty() ? 0 : script_.lines.back().number) + ".");
        say("contact sheet " + sheet_.path().string());
        say("done");
        QCoreApplication::exit(0);
        return;
    }
    current_ = &script_.lines[index_++];
    say("line " + std::to_string(current_->number) + ": " + current_->text);
    run(*current_);
}

void Tour::fail(const std::string& why) {
    const std::string message = "line " + std::to_string(current_->number) + ": " + current_->text + ": " + why;
    sheet_.finish("The tour failed at " + message);
    say(message);
    ready_ = nullptr;
    act_ = nullptr;
    QCoreApplication::exit(1);
}

void Tour::when(Ready ready, std::function<void()> act) {
    ready_ = std::move(ready);
    act_ = std::move(act);
    waited_.start();
    poll();
}

void Tour::poll() {
    if (!ready_) return;
    std::optional<std::string> why = driver_.busy() ? std::optional<std::string>("the app is busy") : ready_();
    if (!why) {
        ready_ = nullptr;
        auto act = std::move(act_);
        act();
        return;
    }
    if (waited_.elapsed() >= kPatienceMs) {
        fail(*why);
        return;
    }
    QTimer::singleShot(kPollMs, this, [this] { poll(); });
}

void Tour::afterEvents() {
    driver_.deliver([this] { goOn(); });
}

void Tour::goOn() {
    QTimer::singleShot(0, this, [this] { next(); });
}

std::optional<std::string> Tour::canTouch() const {
    if (engine_.scenes().busy()) return "a scene change is running";
    // A finger lands where the agent sees the target: not while the screen still slides. A
    // toast fading above it moves nothing under the finger.
    if (engine_.tweens().movesOutside(engine_.overlay())) return "the screen is still moving";
    if (auto blocked = window_.canvas().touchBlocked()) return blocked->toStdString();
    return std::nullopt;
}

void Tour::tap(engine::Point at) {
    auto touch = [this, at](engine::TouchPhase phase) {
        engine::TouchEvent event;
        event.phase = phase;
        event.x = event.xStart = at.x;
        event.y = event.yStart = at.y;
        driver_.deliver([&engine = engine_, event] { engine.touch(event); });
    };
    touch(engine::TouchPhase::Began);
    QTimer::singleShot(kTapMs, this, [this, touch] {
        touch(engine::TouchPhase::Ended);
        afterEvents();
    });
}

void Tour::drag(engine::Point from, engine::Point to, double ms, bool hold) {
    auto touch = [this, from](engine::TouchPhase phase, engine::Point at) {
        engine::TouchEvent event;
        event.phase = phase;
        event.x = at.x;
        event.y = at.y;
        event.xStart = from.x;
        event.yStart = from.y;
        driver_.deliver([&engine = engine_, event] { engine.touch(event); });
    };
    touch(engine::TouchPhase::Began, from);
    const int steps = std::max(1, static_cast<int>(ms / kFrameMs));
    auto step = std::make_shared<std::function<void(int)>>();
    // The function holds itself only through the timers it starts; the last step lets it go.
    *step = [this, touch, from, to, steps, hold, self = std::weak_ptr(step)](int n) {
        const double f = static_cast<double>(n) / steps;
        const engine::Point at{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        if (n < steps) {
            touch(engine::TouchPhase::Moved, at);
            QTimer::singleShot(kFrameMs, this, [next = self.lock(), n] { (*next)(n + 1); });
            return;
        }
        touch(engine::TouchPhase::Moved, to);
        if (!hold) {
            touch(engine::TouchPhase::Ended, to);
            afterEvents();
            return;
        }
        // The finger rests before it lifts: the list stops where it is, without a glide that
        // would differ with the frames' timing.
        QTimer::singleShot(kHoldMs, this, [this, touch, to] {
            touch(engine::TouchPhase::Moved, to);
            touch(engine::TouchPhase::Ended, to);
            afterEvents();
        });
    };
    QTimer::singleShot(kFrameMs, this, [step] { (*step)(1); });
}

std::optional<std::string> Tour::shownField(const std::string& which,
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
    if (!window_.canvas().fields().widgetFor(*field)) return "the field has no input yet";
    return std::nullopt;
}

void Tour::tapNamed(const std::string& kind, const std::string& name) {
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
                window_.canvas().fields().focusAsAgent(**field);
                afterEvents();
            });
    } else {
        auto key = std::make_shared<PanelKey>();
        when(
            [this, label = QString::fromStdString(name), key]() -> std::optional<std::string> {
                if (auto why = canTouch()) return why;
                const auto layout = window_.canvas().keyboard().layout();
                if (!layout) return "no keyboard is shown";
                const PanelKey* found = layout->keyLabelled(label);
                if (!found) return "the keyboard has no key \"" + label.toStdString() + "\"";
                *key = *found;
                return std::nullopt;
            },
            [this, key] {
                window_.canvas().keyboard().press(*key);
                afterEvents();
            });
    }
}

void Tour::run(const TourLine& line) {
    if (runDevice(line)) return;
    const auto& w = line.words;
    const std::string& command = w[0];
    const engine::Size content = engine_.content();

    if (command == "wait") {
        QTimer::singleShot(static_cast<int>(*number(w[1])), this, [this] { next(); });
    } else if (command == "tap" && w.size() == 3) {
        tapNamed(w[1], w[2]);
    } else if (command == "tap") {
        auto at = std::make_shared<engine::Point>();
        when(
            [this, text = w[1], content, at]() -> std::optional<std::string> {
                if (auto why = canTouch()) return why;
                const auto found = engine::findShownTexts(engine_.stage(), text, content);
                if (found.empty()) return "no text \"" + text + "\" is shown";
                const engine::Bounds b = found.front()->contentBounds();
                *at = {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
                return std::nullopt;
            },
            [this, at] { tap(*at); });
    } else if (command == "tapat") {
        const engine::Point at{*number(w[1]), *number(w[2])};
        when([this] { return canTouch(); }, [this, at] { tap(at); });
    } else if (command == "drag") {
        const engine::Point from{*number(w[1]), *number(w[2])};
        const engine::Point to{*number(w[3]), *number(w[4])};
        const bool hold = w.back() == "hold";
        const double ms = w.size() > (hold ? 6u : 5u) ? *number(w[5]) : kDragMs;
        when([this] { return canTouch(); }, [this, from, to, ms, hold] { drag(from, to, ms, hold); });
    } else if (command == "type") {
        auto field = std::make_shared<std::shared_ptr<engine::TextField>>();
        when(
            [this, which = w[1], field]() -> std::optional<std::string> {
                // Nothing behind an open alert takes typing.
                if (!platform_.alerts().open().empty()) return "an alert is open";
                return shownField(which, *field);
            },
            [this, field, text = w[2]] {
                window_.canvas().fields().typeAsAgent(**field, text);
                afterEvents();
            });
    } else if (command == "alert") {
        auto button = std::make_shared<QAbstractButton*>();
        when(
            [this, label = QString::fromStdString(w[1]), button]() -> std::optional<std::string> {
                const auto open = platform_.alerts().open();
                if (open.empty()) return "no alert is open";
                for (QAbstractButton* b : open.back().box->buttons())
                    if (b->text() == label) {
                        *button = b;
                        return std::nullopt;
                    }
                std::string labels;
                for (const std::string& existing : open.back().alert->buttons)
                    labels += (labels.empty() ? "\"" : ", \"") + existing + "\"";
                return "the newest alert has no button \"" + label.toStdString() + "\" (it has " + labels + ")";
            },
            [this, button] {
                (*button)->click();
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
                for (const Alerts::Open& open : platform_.alerts().open()) {
                    const auto& a = *open.alert;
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
                 window_.pressBack();
                 afterEvents();
             });
    } else if (command == "push") {
        std::optional<engine::Json> data;
        if (w.size() > 2) data = engine::Json::parse(w[2]);
        when(
            [this]() -> std::optional<std::string> {
                if (!platform_.hasNotificationHandler()) return "the app has not set up push notifications";
                return std::nullopt;
            },
            [this, message = w[1], data] {
                platform_.deliverNotification(message, data);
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
             [this, name = w[1]] {
                 std::error_code error;
                 std::filesystem::create_directories(shots_, error);
                 const std::filesystem::path file = shots_ / (name + ".png");
                 const QImage shot = window_.canvas().screenshot();
                 if (!shot.save(QString::fromStdString(file.string()), "PNG")) {
                     fail("cannot write " + file.string());
                     return;
                 }
                 // Every text the agent should see is drawn in it.
                 const std::vector<std::string> undrawn =
                     undrawnTexts("shot " + name, shot, window_.canvas().parts(), window_.canvas().fields());
                 const std::string problem = sheet_.add(
                     {file.filename().string(), current_->number, current_->text, engine_.scenes().currentName()});
                 if (!problem.empty()) {
                     fail(problem);
                     return;
                 }
                 if (!undrawn.empty()) {
                     std::string why;
                     for (const std::string& u : undrawn) why += (why.empty() ? "" : "; ") + u;
                     fail(why);
                     return;
                 }
                 goOn();
             });
    }
}

}  // namespace qtplatform
