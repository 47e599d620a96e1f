#include "photo_library.h"

#include <QFileDialog>
#include <QFutureWatcher>
#include <QImageReader>
#include <QStandardPaths>
#include <QStringList>
#include <QtConcurrent>

namespace qtplatform {

namespace {

QString pictureFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << "*." + QString::fromLatin1(format);
    return QStringLiteral("รูปภาพ (%1)").arg(patterns.join(' '));
}

}  // namespace

void limitImageAllocation() { QImageReader::setAllocationLimit(kImageAllocationLimitMb); }

PhotoLibrary::PhotoLibrary(Deliver deliver, Log log, Import import)
    : deliver_(std::move(deliver)), log_(std::move(log)), import_(std::move(import)) {
    workers_.setMaxThreadCount(1);
    limitImageAllocation();
}

// A picture still being made finishes into its file; nobody is told.
PhotoLibrary::~PhotoLibrary() {
    // The dialog's parent is the window, not this object, so it would otherwise stay behind.
    if (dialog_) dialog_->deleteLater();
    workers_.waitForDone();
}

void PhotoLibrary::pick(std::filesystem::path target, std::function<void(engine::PhotoPick)> done) {
    if (open_) {
        log_("photo library: already open, this pick gets nothing");
        answer(done, engine::PhotoPick::Cancelled);
        return;
    }
    open_ = Pick{std::move(target), std::move(done)};
    if (prepared_) {
        auto chosen = std::move(*prepared_);
        prepared_.reset();
        finish(std::move(chosen));
        return;
    }
    openDialog();
}

void PhotoLibrary::choose(std::optional<std::filesystem::path> file) {
    // With no pick open, even a cancel is stored: prepared_ then holds an empty choice, which
    // differs from holding none.
    if (open_)
        finish(std::move(file));
    else
        prepared_ = std::move(file);
}

void PhotoLibrary::openDialog() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto* dialog = new QFileDialog(window_, QStringLiteral("เลือกรูปภาพ"), pictures, pictureFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        // finish() clears dialog_ before closing the dialog, so the signal from that close is
        // ignored here.
        if (dialog != dialog_) return;
        dialog_ = nullptr;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            finish(std::filesystem::path(files.front().toStdString()));
        else
            finish(std::nullopt);
    });
    dialog_ = dialog;
    dialog->open();
}

void PhotoLibrary::finish(std::optional<std::filesystem::path> chosen) {
    if (!open_) return;
    Pick pick = std::move(*open_);
    open_.reset();
    if (dialog_) {
        QFileDialog* dialog = dialog_;
        dialog_ = nullptr;
        dialog->close();
    }
    if (!chosen) {
        answer(pick.done, engine::PhotoPick::Cancelled);
        return;
    }
    auto* watcher = new QFutureWatcher<PhotoImport>(this);
    connect(watcher, &QFutureWatcher<PhotoImport>::finished, this,
            [this, watcher, source = *chosen, done = std::move(pick.done)] {
                const PhotoImport result = watcher->result();
                watcher->deleteLater();
                if (!result.ok) log_("photo library: " + source.filename().string() + " is not used: " + result.why);
                answer(done, result.ok ? engine::PhotoPick::Chosen : engine::PhotoPick::Unusable);
            });
    watcher->setFuture(QtConcurrent::run(&workers_, import_, *chosen, pick.target));
}

void PhotoLibrary::answer(const std::function<void(engine::PhotoPick)>& done, engine::PhotoPick answer) {
    deliver_([done, answer] { done(answer); });
}

}  // namespace qtplatform
