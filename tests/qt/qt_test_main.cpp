// The Qt platform's tests need a QApplication; they run offscreen, and Qt's standard paths
// point into a test folder instead of the user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// Offscreen, Qt says for every alert that it cannot raise windows; that is no news.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    qtDefaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    qtDefaultHandler = qInstallMessageHandler(quietOffscreen);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
