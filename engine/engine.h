// The engine: the stage, the scene manager, timers and tweens on one clock that the platform
// feeds in, and the door through which every platform event enters the app.
//
// The platform calls frame(now) once per frame (the Qt window while anything moves or a timer
// is due; the fake platform at every due moment of its virtual clock), touch() and key() for
// input, and dispatch() for every completion it delivers. Each runs to completion; an exception
// that escapes the app's handler goes to the unhandled-error handler and the loop goes on.
#pragma once

#include "display.h"
#include "platform.h"
#include "scene.h"
#include "timers.h"
#include "touch.h"
#include "tweens.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

struct KeyEvent {
    std::string keyName;  // "back" for the hardware back key
    bool down = false;    // false: the "up" phase
};

enum class SystemEvent { ApplicationExit };

class Engine {
public:
    Engine(Platform& platform, Size content);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Platform& platform() const { return platform_; }
    Size content() const { return content_; }
    double now() const { return now_; }

    // The root of everything drawn: the scenes below, then the overlay that stays above every
    // scene (upload progress, toasts).
    Group& stage() const { return *stage_; }
    Group& overlay() const { return *overlay_; }
    SceneManager& scenes() { return scenes_; }
    Timers& timers() { return timers_; }
    Tweens& tweens() { return tweens_; }

    void frame(double nowMs);
    // When the platform must call frame() next: now while anything moves, the next timer's due
    // time otherwise, nothing when idle.
    std::optional<double> nextFrameDue() const;

    void touch(TouchEvent event);
    // Returns whether a wheel listener took it.
    bool wheel(WheelEvent event);
    bool key(const KeyEvent& event);
    void systemEvent(SystemEvent event);
    // Runs one event handler with the unhandled-error sink around it.
    void dispatch(const std::function<void()>& handler);

    void setKeyHandler(std::function<bool(const KeyEvent&)> handler) { keyHandler_ = std::move(handler); }
    void setSystemEventHandler(std::function<void(SystemEvent)> handler) { systemHandler_ = std::move(handler); }
    void setUnhandledErrorHandler(std::function<void(const std::string&)> handler) { errorHandler_ = std::move(handler); }

private:
    // Who gets a touch's later phases: the object that took "began", and the interceptors
    // that may still take it over, innermost first.
    struct TouchRoute {
        Weak<DisplayObject> holder;
        std::vector<Weak<DisplayObject>> interceptors;
    };

    // Whether the touch belongs to the finger that acts (see touch.h); keeps track of the fingers.
    bool firstFinger(const TouchEvent& event);
    void deliverTouch(TouchEvent event);
    void beginTouch(const TouchEvent& event);
    // The route of the object that takes the touch, if one does.
    std::optional<TouchRoute> offerToHits(const TouchEvent& event);
    // Offers the phase to the route's interceptors; true when one took the touch over.
    bool intercept(TouchRoute& route, const TouchEvent& event);
    bool offer(DisplayObject& object, TouchEvent event);
    void reportError(const std::string& message);

    Platform& platform_;
    Size content_;
    double now_ = 0;
    std::shared_ptr<Group> stage_;
    std::shared_ptr<Group> sceneLayer_;
    std::shared_ptr<Group> overlay_;
    SceneManager scenes_;
    Timers timers_;
    Tweens tweens_;
    std::map<int, TouchRoute> touches_;
    // The finger that acts while it is down, and the ones put down meanwhile, until each is lifted.
    std::optional<int> actingFinger_;
    std::set<int> idleFingers_;
    std::function<bool(const KeyEvent&)> keyHandler_;
    std::function<void(SystemEvent)> systemHandler_;
    std::function<void(const std::string&)> errorHandler_;
};

}  // namespace engine
