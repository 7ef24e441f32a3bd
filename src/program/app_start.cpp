#include "program/app_start.h"

#include "cli/data_folder_lock.h"
#include "core/container/pool_job.h"
#include "core/data/diary_database.h"
#include "core/platform/media_folder_gate.h"
#include "core/platform/platform_services.h"
#include "core/recovery/startup_recovery.h"
#include "kit/file_dialog_picker.h"
#include "kit/keyboard_focus_rings.h"
#include "program/diary_app.h"
#include "program/main_window.h"
#include "program/single_instance.h"
#include "ui/media/qt_audio_recorder.h"
#include "ui/media/qt_camera_service.h"
#include "ui/media/test_pattern_camera.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace velmora::host {
namespace {

void bringToFront(QWidget* window) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

void printRecoveryReport(const StartupRecoveryReport& report) {
    if (const QString summary = report.summary(); !summary.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n", qUtf8Printable(summary));
    }
}

}  // namespace

int runApp(int argc, char** argv, const std::function<void(QMainWindow*)>& beforeShow) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    // Matches velmora.desktop, so the launcher and the window group together and
    // the icon shows under Wayland too.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    // Closing the last window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);
    installKeyboardFocusRings();

    PlatformServices::registerDefaults();
    PlatformServices::setFilePicker(std::make_shared<FileDialogPickerService>());
    setAudioRecorderFactory([] { return std::make_unique<QtAudioRecorder>(); });
    // VELMORA_TEST_CAMERA=1 puts a painted test pattern in place of the cameras.
    if (qEnvironmentVariable("VELMORA_TEST_CAMERA") == QLatin1String("1")) {
        setCameraService(std::make_shared<TestPatternCameraService>());
    } else {
        setCameraService(std::make_shared<QtCameraService>());
    }

    std::unique_ptr<SingleInstance> instance;
    try {
        instance = std::make_unique<SingleInstance>(cli::DataFolderLock::dataFolderPath());
    } catch (const std::exception& error) {
        // No documents folder: the diary itself will say so in its window.
        std::fprintf(stderr, "velmora: %s\n", error.what());
    }
    switch (instance ? instance->claim() : SingleInstance::Claim::primary) {
        case SingleInstance::Claim::primary:
            break;
        case SingleInstance::Claim::readOnly:
            std::fputs("velmora: the data folder cannot be written; changes will fail.\n", stderr);
            instance.reset();
            break;
        case SingleInstance::Claim::handedOver:
            return 0;
        case SingleInstance::Claim::unavailable:
            std::fputs("velmora: the diary is held by another process that does not answer.\n",
                       stderr);
            return 1;
    }

    if (instance) {
        // Holding the lock, before anything opens the database.
        const QString root = cli::DataFolderLock::dataFolderPath();
        printRecoveryReport(runStartupRecovery(root, StartupSweep::none));
        // The look for stray files lists every media file, tens of
        // milliseconds at tens of thousands of them: it runs beside the
        // window's start, with the media folders closed to changes until it
        // ends. A diary without a database yet has no files to look at.
        if (QFileInfo::exists(DiaryDatabase::defaultPath())) {
            std::function<void()> sweep = [root] {
                printRecoveryReport(sweepUnreferencedFiles(root));
            };
            MediaFolderGate::closeUntil(runOnPool<void>(std::move(sweep)));
        }
    }

    auto* window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    mountDiaryApp(window);
    if (beforeShow) beforeShow(window);
    window->show();
    if (instance) {
        QObject::connect(instance.get(), &SingleInstance::activationRequested, window,
                         [window] { bringToFront(window); });
    }
    const int status = QApplication::exec();
    // The lock goes with the instance: not before the sweep has ended.
    MediaFolderGate::opened().waitForFinished();
    return status;
}

}  // namespace velmora::host

extern "C" int velmora_run_window(int argc, char** argv) {
    return velmora::host::runApp(argc, argv);
}
