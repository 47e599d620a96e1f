/*
 * Finds and creates the app's writable folders, and keeps a random identifier in a file so that
 * later launches read the same one.
 */
#include "app_folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace qtplatform {

namespace {

std::filesystem::path made(const QString& path) {
    QDir().mkpath(path);
    return path.toStdString();
}

}  // namespace

AppFolders AppFolders::standard(std::filesystem::path package) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return {made(data + "/Documents"), made(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)),
            std::move(package)};
}

std::string deviceIdentifier(const std::filesystem::path& file) {
    QFile stored(QString::fromStdString(file.string()));
    if (stored.open(QIODevice::ReadOnly)) {
        const QByteArray id = stored.readAll().trimmed();
        // Trimming removes the newline written below; a file with nothing but white space counts
        // as missing.
        if (!id.isEmpty()) return id.toStdString();
        // The same QFile is opened again for writing below, which fails while it is still open.
        stored.close();
    }
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QDir().mkpath(QString::fromStdString(file.parent_path().string()));
    // If the file cannot be opened, the new identifier is still returned, but the next call will
    // make a different one.
    if (stored.open(QIODevice::WriteOnly | QIODevice::Truncate)) stored.write(id + '\n');
    return id.toStdString();
}

}  // namespace qtplatform
