#include "app_folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <sys/stat.h>

namespace qtplatform {

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;

// `folder` and everything under it the owner's only; links are not followed.
void makePrivate(const std::filesystem::path& folder) {
    ::chmod(folder.c_str(), kPrivateFolder);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode) && (info.st_mode & 07777) != kPrivateFolder) ::chmod(it->path().c_str(), kPrivateFolder);
        if (S_ISREG(info.st_mode) && (info.st_mode & 07777) != kPrivateFile) ::chmod(it->path().c_str(), kPrivateFile);
    }
}

std::filesystem::path made(const QString& path) {
    QDir().mkpath(path);
    const std::filesystem::path folder = path.toStdString();
    makePrivate(folder);
    return folder;
}

}  // namespace

AppFolders AppFolders::standard(std::filesystem::path package) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The app data folder holds the documents and the device identifier.
    AppFolders folders{made(data + "/Documents"), made(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)),
                       std::move(package)};
    makePrivate(folders.documents.parent_path());
    folders.readyMade = folders.documents.parent_path() / "Ready-made";
    return folders;
}

std::string deviceIdentifier(const std::filesystem::path& file) {
    QFile stored(QString::fromStdString(file.string()));
    if (stored.open(QIODevice::ReadOnly)) {
        const QByteArray id = stored.readAll().trimmed();
        if (!id.isEmpty()) return id.toStdString();
        stored.close();
    }
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QDir().mkpath(QString::fromStdString(file.parent_path().string()));
    if (stored.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner))
        stored.write(id + '\n');
    return id.toStdString();
}

}  // namespace qtplatform
