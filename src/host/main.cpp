/*
 * Starts the program: it creates the Qt application, registers the platform services, mounts the
 * diary interface in the main window and runs the event loop. The QApplication has to exist before
 * any widget, and the services are registered before the interface is mounted.
 */
#include "app/diary_app.h"
#include "core/platform_services.h"
#include "host/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    // Closing the last window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);

    velmora::PlatformServices::registerDefaults();

    auto* window = new velmora::host::MainWindow;
    // The window deletes itself on closing, so it has to come from new and must not be deleted
    // again.
    window->setAttribute(Qt::WA_DeleteOnClose);
    velmora::mountDiaryApp(window);
    window->show();
    return QApplication::exec();
}
