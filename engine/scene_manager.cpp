/*
 * Switches between named scenes, advancing one step per frame. A request to change scene is only
 * stored; the next run() that finds no transition going on begins it, building the scene if none
 * is kept, and later runs move both views until finish() hides the old one. Hidden scenes stay in
 * scenes_, so going back shows the same object without create(), until discardHidden() destroys
 * all but current_.
 */
#include "scene.h"

#include "engine.h"

#include <algorithm>

namespace engine {

void SceneManager::registerScene(const std::string& name, SceneFactory factory) {
    factories_[name] = std::move(factory);
}

void SceneManager::gotoScene(const std::string& name, SceneOptions options) {
    if (!isRegistered(name)) {
        engine_.platform().log("gotoScene: no scene named " + name);
        return;
    }
    // A request not yet begun is overwritten, so of several calls before the next run() the last
    // one wins.
    pending_ = Request{name, std::move(options)};
}

void SceneManager::removeHidden() {
    removeHiddenRequested_ = true;
    // Otherwise the flag stays set for finish(): in mid-transition the outgoing scene is no longer
    // current_, and discarding would destroy it while step() still moves it.
    if (!busy()) discardHidden();
}

Scene* SceneManager::find(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.get();
}

void SceneManager::run(double nowMs) {
    if (!transition_ && pending_) {
        Request request = std::move(*pending_);
        // Emptied before begin(), so a gotoScene() made from a scene callback is kept for a later
        // run.
        pending_.reset();
        begin(std::move(request), nowMs);
    }
    if (transition_) step(nowMs);
}

void SceneManager::begin(Request request, double nowMs) {
    if (request.name == current_) {
        engine_.platform().log("gotoScene: " + request.name + " is already on screen");
        return;
    }
    if (observer_) observer_(request.name, request.options);
    const std::string from = current_;
    if (Scene* out = find(from)) engine_.dispatch([&] { out->hide(Phase::Will); });

    Scene* in = find(request.name);
    if (!in) {
        // at() throws for an unknown name, so this relies on the check gotoScene() makes before it
        // stores a request.
        auto scene = factories_.at(request.name)();
        scene->view_ = Group::make();
        in = scene.get();
        scenes_[request.name] = std::move(scene);
        layer_.insert(in->view_);
        engine_.dispatch([&] { in->create(); });
    }
    Group& view = *in->view_;
    view.visible = true;
    view.x = view.y = 0;
    view.alpha = 1;
    layer_.toFront(view);

    current_ = request.name;
    currentParams_ = request.options.params.is_object() ? request.options.params : Json::object();
    const Json params = currentParams_;
    engine_.dispatch([&] { in->show(Phase::Will, params); });

    transition_ = Transition{from, request.name, request.options.effect, nowMs, request.options.time};
    // Stepping at once puts the new view at its starting place in this same frame. With no effect
    // or no time, the whole transition ends inside this call.
    step(nowMs);
}

void SceneManager::step(double nowMs) {
    const Transition& t = *transition_;
    // With start 1000, time 400 and now 1100, p is 0.25; on a width of 320, SlideLeft then puts
    // the old view at -80 and the new one at 240.
    const double p = (t.effect == Effect::None || t.time <= 0) ? 1 : std::clamp((nowMs - t.start) / t.time, 0.0, 1.0);
    Scene* out = find(t.from);
    Scene* in = find(t.to);
    const double w = engine_.content().width;
    const double h = engine_.content().height;
    auto place = [](Scene* scene, double x, double y, double alpha) {
        if (!scene) return;
        scene->view_->x = x;
        scene->view_->y = y;
        scene->view_->alpha = alpha;
    };
    switch (t.effect) {
        case Effect::None: break;
        case Effect::SlideLeft: place(out, -w * p, 0, 1), place(in, w * (1 - p), 0, 1); break;
        case Effect::SlideRight: place(out, w * p, 0, 1), place(in, -w * (1 - p), 0, 1); break;
        case Effect::SlideUp: place(out, 0, -h * p, 1), place(in, 0, h * (1 - p), 1); break;
        case Effect::SlideDown: place(out, 0, h * p, 1), place(in, 0, -h * (1 - p), 1); break;
        case Effect::CrossFade: place(out, 0, 0, 1 - p), place(in, 0, 0, p); break;
        case Effect::Fade:
            // The old scene fades out in the first half, the new one in during the second.
            place(out, 0, 0, std::max(0.0, 1 - 2 * p)), place(in, 0, 0, std::max(0.0, 2 * p - 1));
            break;
    }
    // Must stay last: finish() empties transition_, which t refers to.
    if (p >= 1) finish();
}

void SceneManager::finish() {
    const Transition t = *transition_;
    transition_.reset();
    Scene* out = find(t.from);
    Scene* in = find(t.to);
    if (out) {
        out->view_->visible = false;
        out->view_->x = out->view_->y = 0;
        out->view_->alpha = 1;
    }
    if (in) {
        in->view_->x = in->view_->y = 0;
        in->view_->alpha = 1;
    }
    if (out) engine_.dispatch([&] { out->hide(Phase::Did); });
    if (in) engine_.dispatch([&] { in->show(Phase::Did, currentParams_); });
    if (removeHiddenRequested_ && !transition_) discardHidden();
}

void SceneManager::discardHidden() {
    removeHiddenRequested_ = false;
    for (auto it = scenes_.begin(); it != scenes_.end();) {
        if (it->first == current_) {
            ++it;
            continue;
        }
        // The entry leaves the map before destroy() runs, so find() no longer returns the scene,
        // while this local keeps it alive through the callback.
        auto scene = std::move(it->second);
        it = scenes_.erase(it);
        scene->view_->removeSelf();
        engine_.dispatch([&] { scene->destroy(); });
    }
}

}  // namespace engine
