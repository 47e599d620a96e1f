#include "createshop.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/theme.h"
#include "screen.h"

namespace orvani {

namespace {

class CreateShop : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json&) override {
        background(theme::kPageGreyBlue);
        auto bar = newNavigationBar(app, {.title = "แนะนำร้านค้าใหม่"});
        content().insert(bar);
        addBackControl(app, *bar, [&app = app] {
            goTo(app, "view.home", Move::CloseToBelow, {{"scenes", "invite"}, {"page", "invitehome"}});
        });
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeCreateShop(App& app) { return std::make_unique<CreateShop>(app); }

}  // namespace orvani
