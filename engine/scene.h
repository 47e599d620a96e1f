// Scenes: one per screen, registered by module path ("view.login") and entered with
// gotoScene(name, {effect, time, params}). A change is only requested: it starts at the next
// frame, and touches are ignored until its transition has ended.
//
// Lifecycle of a change from A to B: A.hide(Will); B.create() the first time B is entered;
// B.show(Will, params); the transition; A.hide(Did); B.show(Did). Screens build their content
// in show(Will) and remove it in hide(Will); params are the only data that travels between
// screens.
#pragma once

#include "display.h"
#include "json.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Engine;

enum class Phase { Will, Did };

enum class Effect { None, SlideLeft, SlideRight, SlideUp, SlideDown, CrossFade, Fade };

struct SceneOptions {
    Effect effect = Effect::None;
    double time = 500;
    Json params = Json::object();
};

class Scene {
public:
    virtual ~Scene() = default;

    virtual void create() {}
    virtual void show(Phase, const Json& /*params*/) {}
    virtual void hide(Phase) {}
    // Called when the scene is discarded, after its view has been removed.
    virtual void destroy() {}

    // The scene's own group; everything the screen draws goes in here.
    Group& view() const { return *view_; }
    const std::shared_ptr<Group>& viewPtr() const { return view_; }

private:
    friend class SceneManager;
    std::shared_ptr<Group> view_;
};

using SceneFactory = std::function<std::unique_ptr<Scene>()>;
// Told of every change as it begins: the scene entered and the options it was asked with.
using SceneChangeObserver = std::function<void(const std::string& name, const SceneOptions& options)>;

class SceneManager {
public:
    SceneManager(Engine& engine, Group& layer) : engine_(engine), layer_(layer) {}

    void registerScene(const std::string& name, SceneFactory factory);
    bool isRegistered(const std::string& name) const { return factories_.count(name) > 0; }

    void gotoScene(const std::string& name, SceneOptions options = {});
    // One observer (the test kit records the changes); it must not change scenes itself.
    void setChangeObserver(SceneChangeObserver observer) { observer_ = std::move(observer); }
    // Discards every scene that is not on screen; scenes still leaving in a transition are
    // discarded when it ends.
    void removeHidden();

    // The scene on screen, or being entered; empty before the first change.
    const std::string& currentName() const { return current_; }
    const Json& currentParams() const { return currentParams_; }
    Scene* find(const std::string& name) const;
    bool busy() const { return pending_.has_value() || transition_.has_value(); }

    // The engine's frame.
    void run(double nowMs);

private:
    struct Request {
        std::string name;
        SceneOptions options;
    };
    struct Transition {
        std::string from, to;
        Effect effect;
        double start, time;
    };
    void begin(Request request, double nowMs);
    void step(double nowMs);
    void finish();
    void discardHidden();

    Engine& engine_;
    Group& layer_;
    std::map<std::string, SceneFactory> factories_;
    std::map<std::string, std::unique_ptr<Scene>> scenes_;
    std::string current_;
    Json currentParams_ = Json::object();
    std::optional<Request> pending_;
    std::optional<Transition> transition_;
    bool removeHiddenRequested_ = false;
    SceneChangeObserver observer_;
};

}  // namespace engine
