// The app's folders and files are the owner's only, also those an earlier version left open.
#include "platform/qt/app_folders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <sys/stat.h>

namespace {

using qtplatform::AppFolders;

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void write(const std::filesystem::path& file, mode_t mode) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    ::chmod(file.c_str(), mode);
}

TEST(AppFolders, FoldersAre0700AndFiles0600WhateverWasThereBefore) {
    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("orvani-agent"));
    const bool testMode = QStandardPaths::isTestModeEnabled();
    QStandardPaths::setTestModeEnabled(false);
    const mode_t umaskBefore = ::umask(022);

    // What an earlier version left: readable by everyone.
    const auto appData = root / "data" / "orvani-agent";
    write(appData / "Documents" / "data.sqlite", 0644);
    write(appData / "device-id", 0644);
    write(root / "cache" / "orvani-agent" / "tiles" / "15-1-2.png", 0644);
    ::chmod(appData.c_str(), 0755);
    ::chmod((appData / "Documents").c_str(), 0755);

    const AppFolders folders = AppFolders::standard(root / "package");
    EXPECT_EQ(folders.documents, appData / "Documents");
    for (const auto& folder : {appData, folders.documents, folders.caches, folders.caches / "tiles"})
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    for (const auto& file : {folders.documents / "data.sqlite", appData / "device-id", folders.caches / "tiles" / "15-1-2.png"})
        EXPECT_EQ(modeOf(file), 0600u) << file;

    // A device identifier made afresh is the owner's only too, whatever the process's umask.
    const auto fresh = root / "elsewhere" / "device-id";
    const std::string id = qtplatform::deviceIdentifier(fresh);
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(qtplatform::deviceIdentifier(fresh), id);

    ::umask(umaskBefore);
    QStandardPaths::setTestModeEnabled(testMode);
    QCoreApplication::setApplicationName(name);
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
