// A screen: a scene whose whole content is built when it is about to be shown and removed when
// it is about to be hidden, so every visit starts afresh. Anything that can outlive the visit
// (a timer, a request callback, an alert choice) holds a weak handle to `content()` or to an
// object inside it, and does nothing once the visit is over.
#pragma once

#include "app/app.h"
#include "engine/scene.h"

namespace orvani {

class Screen : public engine::Scene {
public:
    explicit Screen(App& app) : app(app) {}

    void show(engine::Phase phase, const engine::Json& params) final {
        if (phase != engine::Phase::Will) return;
        content_ = engine::newGroup(view());
        build(params);
    }
    void hide(engine::Phase phase) final {
        if (phase != engine::Phase::Will || !content_) return;
        content_->removeSelf();
        content_.reset();
        left();
    }

protected:
    virtual void build(const engine::Json& params) = 0;
    // After the content has gone: ends what the visit started outside the display tree.
    virtual void left() {}

    engine::Group& content() const { return *content_; }
    // A rectangle over the whole content area, at the bottom of the content.
    std::shared_ptr<engine::Rect> background(engine::Color fill) const {
        const MyApp& my = app.myapp;
        auto rect = engine::newRect(*content_, my.centerX, my.centerY, my.width, my.height);
        rect->fill = fill;
        return rect;
    }
    const std::shared_ptr<engine::Group>& contentPtr() const { return content_; }
    engine::Weak<engine::Group> weakContent() const { return engine::weak(content_); }

    App& app;

private:
    std::shared_ptr<engine::Group> content_;
};

}  // namespace orvani
