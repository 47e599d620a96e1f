#include "shopalbum.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "app/lib_util/files.h"
#include "app/lib_util/image_cache.h"
#include "app/service_alert.h"
#include "editshop_pictures.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/toast.h"
#include "list_kit.h"
#include "photo_choice.h"
#include "request_latch.h"
#include "screen.h"

#include <cmath>
#include <functional>
#include <memory>

namespace orvani {

namespace {

constexpr double kUploadDelayMs = 1000;
constexpr double kIconSize = 20;
constexpr double kControlWidth = 80;
constexpr double kBarBottom = 68.2;
constexpr double kTitleY = 46.2;
constexpr double kDeleteWidth = 40;
constexpr double kDeleteHeight = 30;
constexpr engine::Color kPlaceholderFill = engine::Color::rgb255(235, 235, 235);

// The cells of the grid, by the phone's screen width in physical pixels.
struct Grid {
    double cell;
    double firstCentre;
    const char* mask;
    double maskSize;
};

Grid gridFor(int pixelWidth) {
    if (pixelWidth < 720) return {106, 56, "assets/mask104.png", 104};
    if (pixelWidth <= 1080) return {118, 62, "assets/mask116.png", 116};
    return {122, 64, "assets/mask120.png", 120};
}

std::string uploadName(const std::string& stamp) { return "avatar_port" + stamp + ".png"; }

// The parameters for the way back to the editor and for the reload: what came in, untouched,
// and the three the editor needs to know where it is coming back from.
engine::Json returnParams(const engine::Json& entry) {
    engine::Json back = entry.is_object() ? entry : engine::Json::object();
    back["title"] = "รายละเอียดร้านค้าใหม่";
    back["page"] = "shopalbum";
    back["shopid"] = json::field(entry, "shopId");
    return back;
}

// The name under which the service stored the picture: that of the reply's last record.
std::string storedName(const json::Value& reply) {
    const json::Value info = json::field(reply, "returnInfo");
    return json::text(info.is_array() && !info.empty() ? info.back() : info, "imagename");
}

// What the add and delete flows need from the visit. The screen's content outlives a reload
// (only what is in it is drawn anew), so a flow begun before a reload ends in the new drawing;
// once the agent has left, the content is gone and the flows change nothing on screen.
struct Session {
    App* app;
    engine::Weak<engine::Group> screen;
    engine::Json shopid;
    std::string localName;
    // Draws the album anew; only called while `screen` is there, and so the scene.
    std::function<void()> reload;
    // The add control and the delete buttons, each one request at a time.
    RequestLatch adding, deleting;

    std::filesystem::path cached(const std::string& name) const {
        return app->platform.pathFor(name, engine::Folder::Caches);
    }
};

// One drawing of the album: the scroll view and the cells taken so far. Download listeners hold
// it weakly: after a reload or once the agent has left, they place nothing.
struct Album : std::enable_shared_from_this<Album> {
    explicit Album(Session session) : session(std::move(session)) {}

    Session session;
    engine::ScrollView scroll;
    Grid grid{};
    int columns = 1;
    int nextCell = 0;

    App& app() const { return *session.app; }
    std::weak_ptr<Album> weak() { return weak_from_this(); }
};

// --- deleting -------------------------------------------------------------------------------

void removeCopy(App& app, const std::string& name) {
    if (!lib_util::isPlainFileName(name) || !lib_util::fileExists(app.platform, name, engine::Folder::Caches)) return;
    if (const auto error = app.platform.removeFile(app.platform.pathFor(name, engine::Folder::Caches)); !error.empty())
        app.log("Error removing file: " + name + ":" + error);
}

void deleteEntry(const Session& session, const engine::Json& albumId, const std::string& albumPict) {
    App& app = *session.app;
    app.platform.setActivityIndicator(true);
    app.api->delalbum(app.api->withMember({{"shopid", session.shopid}, {"portfolioid", albumId}}),
                      [session, albumPict](const Reply& reply) {
                          App& app = *session.app;
                          app.platform.setActivityIndicator(false);
                          session.deleting.release();
                          const bool shown = !session.screen.expired();
                          if (!hasCode(reply, "0000")) {
                              if (shown) showServiceFailure(app, reply, "แจ้งเตือน", "OK");
                              return;
                          }
                          // The photo has left the service: its copy must not stand in for it,
                          // whether the agent is still here or not.
                          removeCopy(app, albumPict);
                          if (!shown) return;
                          session.reload();
                          engine::showToast(app.engine, "ลบรูปภาพเรียบร้อยแล้ว");
                      });
}

// From the delete button to the delalbum reply (or the question's cancel) no delete button takes
// a tap.
void askToDelete(const Session& session, engine::Json albumId, std::string albumPict) {
    App& app = *session.app;
    if (!session.deleting.take()) return;
    app.alert({.title = app.dict("warning"),
               .message = "ยืนยันลบรูปภาพนี้ใช่หรือไม่",
               .buttons = {"ยกเลิก", "ลบ"},
               .cancelButton = 0},
              [session, albumId = std::move(albumId), albumPict = std::move(albumPict)](int chosen) {
                  if (chosen == 1 && !session.screen.expired())
                      deleteEntry(session, albumId, albumPict);
                  else
                      session.deleting.release();
              });
}

// --- the grid -------------------------------------------------------------------------------

// The next free cell, with the entry's delete control: a group centred on the cell.
std::shared_ptr<engine::Group> takeCell(Album& album, const json::Value& entry) {
    auto content = album.scroll.content();
    if (!content) return nullptr;
    const Grid& g = album.grid;
    const int cell = album.nextCell++;
    auto group = engine::newGroup(*content);
    group->x = (cell % album.columns) * g.cell + g.firstCentre;
    group->y = (cell / album.columns) * g.cell + g.firstCentre;
    album.scroll.setContentHeight((cell / album.columns + 1) * g.cell + 2 * (g.firstCentre - g.cell / 2));

    const double corner = g.maskSize / 2 - kIconSize / 2;
    auto icon = engine::newImage(*group, album.app().platform.pathFor("assets/deleteIcon.png", engine::Folder::Package),
                                 kIconSize, kIconSize);
    icon->x = corner;
    icon->y = -corner;
    auto control = engine::newRect(*group, corner, -corner, kDeleteWidth, kDeleteHeight);
    control->fill = engine::Color::white(0.01);
    control->addTouchListener([session = album.session, albumId = json::field(entry, "albumId").toJson(),
                               albumPict = json::text(entry, "albumPict")](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended) askToDelete(session, albumId, albumPict);
        return true;
    });
    return group;
}

// The photo of a cached file as a thumbnail: its shorter side the cell's size, cut to the mask,
// under the delete control. Nothing when the file is no picture.
std::shared_ptr<engine::Image> addThumbnail(const Album& album, engine::Group& cell, const std::string& name) {
    auto photo = engine::Image::load(album.session.cached(name));
    if (!photo) {
        album.app().log("shop album: " + name + " is no picture");
        return nullptr;
    }
    lib_util::fitImage(album.grid.cell, album.grid.cell, *photo);
    photo->mask = album.app().platform.pathFor(album.grid.mask, engine::Folder::Package);
    // Under the delete icon and its control, the last two of the cell.
    cell.insertAt(cell.numChildren() - 2, photo);
    return photo;
}

// Stands in for a photo that is not on the phone yet, and stays when it never comes, so that
// the entry can still be deleted.
std::shared_ptr<engine::Rect> addPlaceholder(const Album& album, engine::Group& cell) {
    auto placeholder = engine::newRect(cell, 0, 0, album.grid.maskSize, album.grid.maskSize);
    placeholder->fill = kPlaceholderFill;
    placeholder->cornerRadius = album.grid.maskSize / 10;
    cell.insertAt(0, placeholder);
    return placeholder;
}

void download(Album& album, const json::Value& entry) {
    const std::string name = json::text(entry, "albumPict");
    auto cell = takeCell(album, entry);
    if (!cell) return;
    auto placeholder = addPlaceholder(album, *cell);
    if (!lib_util::isPlainFileName(name)) {
        album.app().log("shop album: no usable picture name \"" + name + "\"");
        return;
    }
    lib_util::cacheImage(album.app().platform, json::text(entry, "albumPictUrl"), name,
                         [&app = album.app(), weakAlbum = album.weak(), weakCell = engine::weak(cell),
                          weakPlaceholder = engine::weak(placeholder), name](const engine::DownloadEvent& event) {
                             if (event.isError) {
                                 app.log("Network error - download failed");
                                 return;
                             }
                             if (event.phase != engine::DownloadEvent::Phase::Ended) return;
                             auto album = weakAlbum.lock();
                             auto cell = weakCell.lock();
                             if (!album || !cell) return;
                             auto photo = addThumbnail(*album, *cell, name);
                             if (!photo) return;
                             photo->alpha = 0;
                             // Once the photo covers its cell, the placeholder's corners would
                             // only show around the mask's.
                             app.engine.tweens().to(photo, {.alpha = 1, .onComplete = [weakPlaceholder] {
                                                                if (auto p = weakPlaceholder.lock()) p->removeSelf();
                                                            }});
                         });
}

// Photos already on the phone take the first cells at once; the others follow in the order of
// the list, each showing its placeholder until its download ends.
void showEntries(Album& album, const std::vector<json::Value>& entries) {
    std::vector<const json::Value*> missing;
    for (const json::Value& entry : entries) {
        const std::string name = json::text(entry, "albumPict");
        const bool cached = lib_util::isPlainFileName(name) &&
                            lib_util::fileExists(album.app().platform, name, engine::Folder::Caches) &&
                            engine::pictureSize(album.session.cached(name));
        if (!cached) {
            missing.push_back(&entry);
            continue;
        }
        if (auto cell = takeCell(album, entry)) addThumbnail(album, *cell, name);
    }
    for (const json::Value* entry : missing) download(album, *entry);
}

// --- adding ---------------------------------------------------------------------------------

// The chosen photo is already in the upload file (photo_choice.h).
void upload(const Session& session) {
    App& app = *session.app;
    app.platform.setActivityIndicator(true);
    app.api->uploadpict(
        {.imageType = "02", .shopid = json::text(session.shopid).value_or(""), .filename = session.localName,
         .destination = engine::Folder::Caches},
        [session](const Reply& reply) {
            App& app = *session.app;
            app.platform.setActivityIndicator(false);
            // The client has told the agent of any failure.
            if (!hasCode(reply, "0000")) {
                session.adding.release();
                return;
            }
            const std::string name = storedName(*reply);
            if (name.empty()) {
                app.log("uploadpict: the reply names no picture");
                session.adding.release();
                if (!session.screen.expired()) showServiceFailure(app, std::nullopt, "แจ้งเตือน", "ตกลง");
                return;
            }
            // The photo is on the service now: it joins the album even when the agent has left,
            // so that what was uploaded is not lost; only the screen's answer needs the screen.
            app.platform.setActivityIndicator(true);
            app.api->addalbum(app.api->withMember({{"shopid", session.shopid}, {"imagename", name}}),
                              [session](const Reply& reply) {
                                  session.app->platform.setActivityIndicator(false);
                                  session.adding.release();
                                  if (session.screen.expired()) return;
                                  if (hasCode(reply, "0000"))
                                      session.reload();
                                  else
                                      showServiceFailure(*session.app, reply, "แจ้งเตือน", "ตกลง");
                              });
        });
}

// From the touch to the addalbum reply the add control takes no second tap.
void addPhoto(const Session& session) {
    auto screen = session.screen.lock();
    if (!screen || !session.adding.take()) return;
    choosePhoto(*session.app, screen,
                {.scratch = lib_util::kPhotoSelectionFile,
                 .target = session.localName,
                 .answered = [session](bool taken) {
                     auto screen = session.screen.lock();
                     if (!taken || !screen) {
                         session.adding.release();
                         return;
                     }
                     session.app->engine.timers().after(kUploadDelayMs, screen, [session] { upload(session); });
                 }});
}

void addAddControl(App& app, engine::Group& bar, std::function<void()> onAdd) {
    const MyApp& my = app.myapp;
    auto area = engine::newRect(bar, my.width, kBarBottom, kControlWidth, navigationBarHeight(app));
    area->anchorX = 1;
    area->anchorY = 1;
    area->fill = engine::Color::white(0.01);
    area->addTouchListener([onAdd = std::move(onAdd)](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended) onAdd();
        return true;
    });
    auto icon = engine::newImage(bar, app.platform.pathFor("assets/addIcon.png", engine::Folder::Package), kIconSize,
                                 kIconSize);
    icon->x = my.width - kIconSize;
    icon->y = kTitleY;
}

// --- the screen -----------------------------------------------------------------------------

class ShopAlbum : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json& params) override { draw(params); }

    void left() override { visit_.reset(); }

    void draw(const engine::Json& params) {
        const MyApp& my = app.myapp;
        engine::Group& g = content();
        background(engine::Color::white());
        back_ = returnParams(params);

        // The scene outlives its content, and the session calls back only while the content is
        // there.
        auto album = std::make_shared<Album>(Session{.app = &app,
                                                     .screen = weakContent(),
                                                     .shopid = json::field(params, "shopId"),
                                                     .localName = uploadName(uploadStamp()),
                                                     .reload = [this] { redraw(); }});
        visit_ = album;
        album->grid = gridFor(app.platform.device().pixelWidth);
        album->columns = std::max(1, static_cast<int>(std::floor(my.width / album->grid.cell)));

        auto bar = newNavigationBar(app, {.title = "อัลบัมภาพร้านค้า", .fontSize = 22});
        g.insert(bar);
        addBackControl(app, *bar, [&app = app, back = back_] { goTo(app, "view.editshop", Move::CloseToBelow, back); });
        addAddControl(app, *bar, [session = album->session] { addPhoto(session); });
        const double top = bar->y + navigationBarHeight(app);
        album->scroll = engine::newScrollView(app.engine, g, {.left = 0, .top = top, .width = my.width,
                                                               .height = my.height - top});
        // Above the grid, so that the bar's controls take their touches.
        g.toFront(*bar);

        app.api->getalbumlist(app.api->withMember({{"shopid", album->session.shopid}}),
                              [&app = app, weakAlbum = album->weak()](const Reply& reply) {
                                  auto album = weakAlbum.lock();
                                  auto screen = album ? album->session.screen.lock() : nullptr;
                                  if (!screen) return;
                                  if (hasCode(reply, "0010"))
                                      showFaintMessage(app, *screen, json::returnMessage(reply));
                                  else if (hasCode(reply, "0000"))
                                      showEntries(*album, replyRecords(reply));
                              });
    }

    // The album drawn anew from the service, as on a new visit, with the same parameters.
    void redraw() {
        const engine::Json back = back_;
        content().clear();
        visit_.reset();
        draw(back);
    }

    std::shared_ptr<Album> visit_;
    engine::Json back_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeShopAlbum(App& app) { return std::make_unique<ShopAlbum>(app); }

}  // namespace orvani
