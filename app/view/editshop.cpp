#include "editshop.h"

#include "app/app.h"
#include "app/json_read.h"
#include "app/service_alert.h"
#include "editshop_form.h"
#include "editshop_location.h"
#include "editshop_pictures.h"
#include "editshop_visit.h"
#include "screen.h"

namespace orvani {

namespace {

constexpr double kScrollBackMs = 400;

// The shop's record in a `shopdetail` reply: the first of its list (or the record itself when
// it came without one); an empty record when neither is there.
engine::Json recordOf(const Reply& reply) {
    const json::Value info = json::field(*reply, "returnInfo");
    if (info.is_array() && info.front().is_object()) return info.front().toJson();
    if (info.is_object()) return info.toJson();
    return engine::Json::object();
}

void loaded(ShopEditor& e, const engine::Json& record) {
    // Back from the album the form is the snapshot, which the record would overwrite.
    if (e.page != "shopalbum") {
        const std::string shopName = e.form.shopName;
        e.form = ShopForm::fromRecord(record);
        e.form.shopName = shopName;
        e.shopPictUrl = json::text(record, "shopPictUrl");
    }
    e.provinceMark = isSet(e.form.shopProvinceId);
    e.subprovinceMark = isSet(e.form.shopSubprovinceId);
    buildForm(e);
    if (e.page == "shopalbum") e.scroll.scrollToY(e.scrollPosY, kScrollBackMs);
}

class EditShop : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json& params) override {
        background(engine::Color::white());
        auto e = std::make_shared<ShopEditor>(app, contentPtr());
        visit_ = e;
        e->title = json::text(params, "title");
        e->page = json::text(params, "page");
        const engine::Json& shopid = json::field(params, "shopid");
        e->shopid = shopid.is_string() || shopid.is_number() ? shopid : engine::Json("");
        if (e->page == "shopalbum") {
            e->form = ShopForm::fromSnapshot(params);
            e->scrollPosY = json::number(params, "scrollPosY", 0);
            // The snapshot does not carry the picture's address.
            e->shopPictUrl = lastPictureUrl_;
        }
        e->form.shopName = json::text(params, "shopName");
        e->stamp = uploadStamp();
        e->slide = KeyboardSlide(app, contentPtr());
        watchPosition(*e);

        app.platform.setActivityIndicator(true);
        app.api->shopdetail(app.api->withMember({{"shopid", e->shopid}}),
                            [&app = app, editor = std::weak_ptr<ShopEditor>(e)](const Reply& reply) {
                                app.platform.setActivityIndicator(false);
                                auto e = editor.lock();
                                if (!e) return;
                                // Without the record there is no form, but the bar and its back
                                // control, so that the agent can leave; after a transport failure
                                // the client's alert is the agent's only message.
                                if (!hasCode(reply, "0000")) {
                                    buildBarOnly(*e);
                                    return;
                                }
                                loaded(*e, recordOf(reply));
                            });
    }

    void left() override {
        app.platform.stopPositionUpdates();
        if (visit_) lastPictureUrl_ = visit_->shopPictUrl;
        visit_.reset();
    }

    std::shared_ptr<ShopEditor> visit_;
    // The picture address of the last load, for the return from the album.
    std::string lastPictureUrl_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeEditShop(App& app) { return std::make_unique<EditShop>(app); }

}  // namespace orvani
