/*
 * Times one shop picture from the choice in the photo library to the end of its upload. The run
 * signs in, opens the shop, finds the picture by its place above a caption and taps it to open the
 * library. Frame and paint hooks then note the first moment of each stage, while the main path
 * waits for the upload to end. The hooks have to be in place before the photo is chosen, or the
 * early stages would be missed.
 */
#include "measures.h"
#include "memory.h"
#include "steps.h"
#include "tree.h"

#include "engine/query.h"

#include <QImageReader>

#include <cstdio>
#include <optional>

namespace bench {

namespace {

// The wait starts at the choice, so these 120 seconds cover the answer and the preview as well as
// the upload.
constexpr int kUploadPatienceMs = 120'000;
// The file that the photo library writes for the editor.
constexpr const char* kScratchFile = "select-photo.jpg";

// The lowest picture above the caption and across its middle: the shop's picture.
std::shared_ptr<engine::Image> pictureAbove(const engine::Group& root, const engine::Bounds& caption) {
    const double middle = (caption.xMin + caption.xMax) / 2;
    std::shared_ptr<engine::Image> best;
    double bestBottom = 0;
    for (const auto& handle : census(root)) {
        const auto object = handle.lock();
        if (!object || object->kind() != engine::Kind::Image) continue;
        const engine::Bounds b = object->contentBounds();
        // y grows downwards, so the largest yMax is the lowest picture. With a caption at x 40 to
        // 280 and yMin 300, a picture has to span x 160 and end at 300.5 or higher up.
        if (b.xMin < middle && b.xMax > middle && b.yMax <= caption.yMin + 0.5 && (!best || b.yMax > bestBottom)) {
            best = std::const_pointer_cast<engine::Image>(std::static_pointer_cast<const engine::Image>(object));
            bestBottom = b.yMax;
        }
    }
    return best;
}

}  // namespace

int measurePhoto(Rig& rig, const std::string& shop, const std::filesystem::path& photo) {
    if (!rig.play(signInToMyShops(shop) + openShop(shop))) return 1;
    engine::Engine& engine = rig.engine();
    const auto caption = engine::findShownTexts(engine.stage(), "อัพโหลดรูปร้านค้า", engine.content());
    const engine::Group* editor = editorView(engine);
    // A missing caption, a missing editor and no picture above the caption all end as null, so one
    // check below covers them.
    const auto picture = caption.empty() || !editor ? nullptr : pictureAbove(*editor, caption.front()->contentBounds());
    if (!picture) {
        std::fprintf(stderr, "the editor shows no shop picture\n");
        return 1;
    }
    const engine::Bounds b = picture->contentBounds();
    rig.tapTimingRelease({(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
    if (!rig.waitUntil([&rig] { return rig.platform().photoLibrary().pickOpen(); })) {
        std::fprintf(stderr, "the photo library did not open\n");
        return 1;
    }

    const std::filesystem::path scratch = rig.platform().folderPath(engine::Folder::Caches) / kScratchFile;
    const engine::Weak<engine::Image> placeholder = engine::weak(picture);
    std::optional<double> answered, previewShown, previewWhole, uploadStarted, uploadEnded;
    std::uintmax_t written = 0;
    QSize writtenSize;
    rig.onFrame([&] {
        const auto shown = placeholder.lock();
        // The old picture's removal from the display marks the library's answer. The scratch file
        // is measured in that same frame, and only once.
        if (!answered && (!shown || shown->removed())) {
            answered = rig.now();
            std::error_code error;
            written = std::filesystem::file_size(scratch, error);
            writtenSize = QImageReader(QString::fromStdString(scratch.string())).size();
        }
        // Children in the overlay stand for a running upload: the first frame with some starts it,
        // the next frame without any ends it.
        const bool overlay = engine.overlay().numChildren() > 0;
        if (!uploadStarted && overlay) uploadStarted = rig.now();
        if (uploadStarted && !uploadEnded && !overlay) uploadEnded = rig.now();
    });
    // Taken at paints rather than frames, so a time means that the preview was really drawn. Any
    // alpha above 0 counts as shown, 1 as whole.
    rig.onPaint([&] {
        const auto preview = findImage(*editor, kScratchFile);
        const double alpha = preview ? preview->effectiveAlpha() : 0;
        if (!previewShown && alpha > 0) previewShown = rig.now();
        if (!previewWhole && alpha >= 1) previewWhole = rig.now();
    });

    const long residentBefore = residentKb();
    // Reset just before the choice, so that sign-in and the editor's loading do not count towards
    // the peak.
    resetPeak();
    const double chosen = rig.now();
    rig.platform().photoLibrary().choose(photo);
    const bool uploaded = rig.waitUntil([&] { return uploadEnded.has_value(); }, kUploadPatienceMs);
    const long peak = peakResidentKb();
    // The hooks refer to local variables, so they are taken off before any return.
    rig.onFrame(nullptr);
    rig.onPaint(nullptr);
    // uploadStarted needs no check: uploadEnded is set only after it.
    if (!uploaded || !answered || !previewShown) {
        std::fprintf(stderr, "the picture did not go from the library to the service (answered %d, preview %d, "
                             "upload %d)\n", answered.has_value(), previewShown.has_value(), uploaded);
        return 1;
    }
    std::error_code error;
    const auto source = std::filesystem::file_size(photo, error);
    const QSize sourceSize = QImageReader(QString::fromStdString(photo.string())).size();
    // With the choice at 1000, the answer at 1400 and the preview at 1450, the first three times
    // are 400, 50 and 450. If the upload ended before the preview was whole, the time of its first
    // showing is printed instead.
    std::printf(
        "photo_bytes=%ju photo_size=%dx%d written_bytes=%ju written_size=%dx%d choice_to_answer_ms=%.1f "
        "answer_to_preview_ms=%.1f choice_to_preview_ms=%.1f choice_to_preview_whole_ms=%.1f "
        "preview_to_upload_ms=%.1f upload_ms=%.1f refused=%s rss_before_kb=%ld peak_rss_kb=%ld\n",
        static_cast<std::uintmax_t>(source), sourceSize.width(), sourceSize.height(),
        static_cast<std::uintmax_t>(written), writtenSize.width(), writtenSize.height(), *answered - chosen,
        *previewShown - *answered, *previewShown - chosen, previewWhole.value_or(*previewShown) - chosen,
        *uploadStarted - *previewShown, *uploadEnded - *uploadStarted,
        rig.platform().alerts().open().empty() ? "no" : "yes", residentBefore, peak);
    std::fflush(stdout);
    return 0;
}

}  // namespace bench
