// The phone's photo library on the desktop: a file dialog for pictures that starts in the
// user's pictures folder and leaves the event loop running (as the phone's picker does), and
// the chosen file made into a phone-sized JPEG off the event thread (photo_import.h, by way of
// `import`, which the platform takes from the services module). The
// answer reaches the app through `deliver`, once per pick; a pick whose result is still being
// made when the library goes away is never answered.
//
// A tour chooses instead of the agent: for the open pick, or else for the next one, which then
// opens no dialog.
#pragma once

#include "photo_import.h"

#include "engine/platform.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

class QFileDialog;
class QWidget;

namespace qtplatform {

class PhotoLibrary : public QObject {
public:
    using Deliver = std::function<void(std::function<void()>)>;
    using Log = std::function<void(std::string_view)>;
    // Makes `target` from the chosen `source`; runs on a worker.
    using Import = std::function<PhotoImport(const std::filesystem::path& source, const std::filesystem::path& target)>;

    PhotoLibrary(Deliver deliver, Log log, Import import);
    ~PhotoLibrary() override;

    // The window that the dialog belongs to.
    void setWindow(QWidget* window) { window_ = window; }

    // Opens the library; `done(Chosen)` once `target` holds the chosen picture, Cancelled when
    // nothing was chosen, Unusable when the chosen file is no usable picture. While a pick is
    // open, another one is answered Cancelled.
    void pick(std::filesystem::path target, std::function<void(engine::PhotoPick)> done);

    // The tour's choice: a file, or nothing (cancel).
    void choose(std::optional<std::filesystem::path> file);
    bool pickOpen() const { return open_.has_value(); }

private:
    struct Pick {
        std::filesystem::path target;
        std::function<void(engine::PhotoPick)> done;
    };

    void openDialog();
    void finish(std::optional<std::filesystem::path> chosen);
    void answer(const std::function<void(engine::PhotoPick)>& done, engine::PhotoPick answer);

    Deliver deliver_;
    Log log_;
    Import import_;
    QPointer<QWidget> window_;
    QPointer<QFileDialog> dialog_;
    std::optional<Pick> open_;
    // The tour's answer to the next pick.
    std::optional<std::optional<std::filesystem::path>> prepared_;
    // One picture at a time, so that picks into the same file finish in order.
    QThreadPool workers_;
};

}  // namespace qtplatform
