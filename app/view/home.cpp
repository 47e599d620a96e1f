#include "home.h"

#include "app/app.h"
#include "screen.h"

namespace orvani {

namespace {

class Home : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json&) override {
        const MyApp& my = app.myapp;
        auto background = engine::newRect(content(), my.centerX, my.centerY, my.width, my.height);
        background->fill = engine::Color::rgb255(230, 234, 237);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeHome(App& app) { return std::make_unique<Home>(app); }

}  // namespace orvani
