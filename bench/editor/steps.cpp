#include "steps.h"

#include "tree.h"

#include "engine/query.h"
#include "engine/scene.h"

namespace bench {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Drags up "my shops" to its end, where the demo agent's named shops are: the list shows the
// newest shop first. Each drag moves it 330 points; more than enough of them, as the list stops
// at its end.
std::string dragToTheEnd() {
    std::string lines;
    for (int i = 0; i < 14; ++i) lines += "drag 180 450 180 120 200\n";
    return lines + "wait 1500\n";
}

}  // namespace

std::string signInToMyShops(const std::string& shop) {
    // The PIN field of the sign-in screen appears two seconds after the screen.
    return "wait 300\n"
           "expect scene view.login\n"
           "wait 2300\n"
           "type #1 \"0812345678\"\n"
           "type #2 \"" ORVANI_DEMO_PIN "\"\n"
           "tap \"เข้าสู่ระบบ\"\n"
           "expect scene view.home\n"
           "tap \"ร้านค้าของฉัน\"\n"
           "wait 500\n" +
           dragToTheEnd() +
           "expect text " + quoted(shop) + "\n"
           "wait 500\n";
}

std::string openShop(const std::string& shop) {
    return "tap " + quoted(shop) + "\n"
           "expect scene view.editshop\n"
           "expect text \"ชื่อร้านค้า\"\n"
           "wait 600\n";
}

std::string backToMyShops(const std::string& shop) {
    // The back arrow of the navigation bar, at the top of the form.
    return "tapat 30 40\n"
           "expect scene view.home\n"
           "wait 500\n" +
           dragToTheEnd() +
           "expect text " + quoted(shop) + "\n"
           "wait 300\n";
}

const engine::Group* editorView(engine::Engine& engine) {
    const engine::Scene* editor = engine.scenes().find("view.editshop");
    return editor ? &editor->view() : nullptr;
}

bool editorFormBuilt(engine::Engine& engine) {
    const engine::Group* view = editorView(engine);
    return view && findText(*view, "ชื่อร้านค้า");
}

std::optional<engine::Point> shownTextCentre(engine::Engine& engine, const std::string& text) {
    const auto found = engine::findShownTexts(engine.stage(), text, engine.content());
    if (found.empty()) return std::nullopt;
    const engine::Bounds b = found.front()->contentBounds();
    return engine::Point{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace bench
