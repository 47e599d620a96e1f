#include "engine.h"

#include <algorithm>
#include <exception>

namespace engine {

namespace {

// Everything under the finger, topmost first; a group comes after the children that were hit.
void collectHits(const std::shared_ptr<DisplayObject>& object, Point p, double alpha,
                 std::vector<std::shared_ptr<DisplayObject>>& hits) {
    if (!object->visible) return;
    alpha *= object->alpha;
    if (object->kind() == Kind::Group) {
        const auto& group = static_cast<const Group&>(*object);
        if (group.clip && !group.clip->contains(group.contentToLocal(p))) return;
        const auto children = group.children();
        const size_t before = hits.size();
        for (auto it = children.rbegin(); it != children.rend(); ++it) collectHits(*it, p, alpha, hits);
        if (hits.size() > before) hits.push_back(object);
        return;
    }
    // Native fields and maps take their touches themselves, above the canvas.
    if (object->kind() == Kind::TextField || object->kind() == Kind::MapView) return;
    if ((alpha > 0 || object->hitTestable) && object->contentBounds().contains(p)) hits.push_back(object);
}

// The objects inside the holder that intercept its touches, innermost first.
std::vector<Weak<DisplayObject>> interceptorsAbove(const DisplayObject& holder) {
    std::vector<Weak<DisplayObject>> found;
    for (Group* g = holder.parent(); g; g = g->parent())
        if (g->touchInterceptor()) found.emplace_back(std::static_pointer_cast<DisplayObject>(g->shared_from_this()));
    return found;
}

}  // namespace

Engine::Engine(Platform& platform, Size content)
    : platform_(platform),
      content_(content),
      stage_(Group::make()),
      sceneLayer_(newGroup(*stage_)),
      overlay_(newGroup(*stage_)),
      scenes_(*this, *sceneLayer_) {
    TextMetrics::install(&platform_);
    platform_.attach(*this);
    auto guard = [this](const std::function<void()>& fn) { dispatch(fn); };
    timers_.setGuard(guard);
    tweens_.setGuard(guard);
}

Engine::~Engine() {
    if (TextMetrics::current() == &platform_) TextMetrics::install(nullptr);
}

void Engine::frame(double nowMs) {
    now_ = nowMs;
    dispatch([&] { scenes_.run(nowMs); });
    timers_.run(nowMs);
    tweens_.run(nowMs);
}

std::optional<double> Engine::nextFrameDue() const {
    if (scenes_.busy() || !tweens_.empty()) return now_;
    return timers_.nextDue();
}

void Engine::touch(TouchEvent event) {
    if (scenes_.busy()) {
        touches_.clear();
        return;
    }
    dispatch([&] { deliverTouch(event); });
}

void Engine::deliverTouch(TouchEvent event) {
    if (event.phase == TouchPhase::Began) {
        touches_.erase(event.id);
        beginTouch(event);
        return;
    }
    const auto it = touches_.find(event.id);
    if (it == touches_.end()) {
        // Nothing took this touch when it began; whatever is under the finger now may.
        offerToHits(event);
        return;
    }
    // A listener may start or end touches; work on this touch's own copy.
    TouchRoute route = it->second;
    const bool last = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;
    if (last) touches_.erase(event.id);
    const bool taken = intercept(route, event);
    if (!last) touches_[event.id] = route;
    if (taken) return;
    // A touch whose holder is gone goes to no one: what lies beneath never saw it begin.
    if (auto holder = route.holder.lock()) offer(*holder, event);
}

void Engine::beginTouch(const TouchEvent& event) {
    auto route = offerToHits(event);
    if (!route) return;
    intercept(*route, event);
    touches_[event.id] = *route;
}

std::optional<Engine::TouchRoute> Engine::offerToHits(const TouchEvent& event) {
    std::vector<std::shared_ptr<DisplayObject>> hits;
    collectHits(stage_, {event.x, event.y}, 1, hits);
    for (const auto& object : hits) {
        if (object->removed() || object->touchListeners().empty()) continue;
        // Found before the offer: a holder that removes itself has no parents left after it.
        auto interceptors = interceptorsAbove(*object);
        if (offer(*object, event)) return TouchRoute{Weak<DisplayObject>(object), std::move(interceptors)};
    }
    return std::nullopt;
}

bool Engine::intercept(TouchRoute& route, const TouchEvent& event) {
    for (size_t i = 0; i < route.interceptors.size(); ++i) {
        auto interceptor = route.interceptors[i].lock();
        if (!interceptor) continue;
        TouchEvent seen = event;
        seen.target = interceptor.get();
        // The interceptor may remove itself; keep its listener alive for the call.
        const TouchListener listener = interceptor->touchInterceptor();
        if (!listener || !listener(seen)) continue;
        auto holder = route.holder.lock();
        // The interceptors inside the one that took over are no longer above the holder.
        route.holder = route.interceptors[i];
        route.interceptors.erase(route.interceptors.begin(), route.interceptors.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        if (holder) {
            TouchEvent cancel = event;
            cancel.phase = TouchPhase::Cancelled;
            offer(*holder, cancel);
        }
        return true;
    }
    return false;
}

double pageDistance(double pages, double top, double bottom, double screenHeight, double row) {
    const double shown = std::max(0.0, std::min(bottom, screenHeight) - std::max(top, 0.0));
    return pages * std::max(shown - row, shown / 2);
}

bool Engine::wheel(WheelEvent event) {
    if (scenes_.busy()) return false;
    event.screenHeight = content_.height;
    bool taken = false;
    dispatch([&] {
        std::vector<std::shared_ptr<DisplayObject>> hits;
        collectHits(stage_, {event.x, event.y}, 1, hits);
        for (const auto& object : hits) {
            if (object->removed()) continue;
            auto keep = object;
            event.target = object.get();
            const auto listeners = object->wheelListeners();
            for (const auto& listener : listeners)
                if (listener(event)) {
                    taken = true;
                    return;
                }
        }
    });
    return taken;
}

bool Engine::offer(DisplayObject& object, TouchEvent event) {
    auto keep = object.shared_from_this();
    event.target = &object;
    // A listener may add listeners or remove the object; walk a copy.
    const auto listeners = object.touchListeners();
    for (const auto& listener : listeners) {
        if (listener(event)) return true;
    }
    return false;
}

bool Engine::key(const KeyEvent& event) {
    bool handled = false;
    dispatch([&] {
        if (keyHandler_) handled = keyHandler_(event);
    });
    return handled;
}

void Engine::systemEvent(SystemEvent event) {
    dispatch([&] {
        if (systemHandler_) systemHandler_(event);
    });
}

void Engine::dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        reportError(error.what());
    } catch (...) {
        reportError("unknown error");
    }
}

void Engine::reportError(const std::string& message) {
    try {
        if (errorHandler_) {
            errorHandler_(message);
            return;
        }
    } catch (...) {
    }
    platform_.log("unhandled error: " + message);
}

}  // namespace engine
