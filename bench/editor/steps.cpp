#include "steps.h"

#include "tree.h"

#include "engine/query.h"
#include "engine/scene.h"

namespace bench {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string toTheEndOfMyShops() {
    // Fast drags that glide; once the list is at its end, a drag more leaves it there.
    std::string lines;
    for (int i = 0; i < 9; ++i) lines += "drag 160 470 160 170 300\nwait 1000\n";
    return lines;
}

std::string signInToTheEndOfMyShops() {
    // The PIN field of the sign-in screen appears two seconds after the screen; the number
    // field is tapped before it is typed into, as in the tours.
    return "wait 300\n"
           "expect scene view.login\n"
           "wait 2300\n"
           "tap field #1\n"
           "wait 400\n"
           "type #1 \"0812345678\"\n"
           "type #2 \"" ORVANI_DEMO_PIN "\"\n"
           "tap \"เข้าสู่ระบบ\"\n"
           "expect scene view.home\n"
           "tap \"ร้านค้าของฉัน\"\n"
           "expect text \"ทั้งหมด 41 ร้านค้า\"\n"
           "wait 500\n" +
           toTheEndOfMyShops();
}

std::string signInToMyShops(const std::string& shop) {
    return signInToTheEndOfMyShops() + "expect text " + quoted(shop) + "\n" + "wait 500\n";
}

std::string openShop(const std::string& shop) {
    return "tap " + quoted(shop) + "\n"
           "expect scene view.editshop\n"
           "expect text \"ชื่อร้านค้า\"\n"
           "wait 600\n";
}

std::string backToMyShops(const std::string& shop) {
    // The back arrow of the navigation bar, at the top of the form; the list comes back at its
    // top.
    return "tapat 30 40\n"
           "expect scene view.home\n"
           "wait 500\n" +
           toTheEndOfMyShops() + "expect text " + quoted(shop) + "\n" + "wait 300\n";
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
