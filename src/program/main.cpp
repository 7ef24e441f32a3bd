#include "core/platform/platform_services.h"
#include "kit/file_dialog_picker.h"
#include "program/diary_app.h"
#include "program/main_window.h"
#include "ui/media/qt_audio_recorder.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    // Closing the last window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);

    velmora::PlatformServices::registerDefaults();
    velmora::PlatformServices::setFilePicker(std::make_shared<velmora::FileDialogPickerService>());
    velmora::setAudioRecorderFactory([] { return std::make_unique<velmora::QtAudioRecorder>(); });

    auto* window = new velmora::host::MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    velmora::mountDiaryApp(window);
    window->show();
    return QApplication::exec();
}
