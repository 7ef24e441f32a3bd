/*
 * Keeps one process-wide instance each of the documents, file picker and UUID services, and
 * implements them with Qt. A getter creates the Qt version when its slot is empty, and a setter
 * replaces whatever the slot holds. Getters return a reference to an object the registry shares
 * ownership of, so that reference may dangle once the slot is set again. The picker methods
 * configure a QFileDialog and hand it to runDialog(), which shows it, awaits the answer and
 * disposes of it.
 */
#include "core/platform_services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUuid>
#include <QWidget>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace velmora {
namespace {

struct Registry {
    std::shared_ptr<DirectoryService> directories;
    std::shared_ptr<FilePickerService> filePicker;
    std::shared_ptr<UuidGenerator> uuid;
};

// A function-local static is built on the first call, so the slots can be used even while other
// static objects are being initialized.
Registry& registry() {
    static Registry r;
    return r;
}

// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// Runs a non-modal-blocking dialog and waits for its answer without a nested
// event loop.
QCoro::Task<QStringList> runDialog(QFileDialog* dialog) {
    // The dialog must outlive its closing, because selectedFiles() is read from it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    QStringList files;
    // Cancelling leaves the list empty, which is how callers recognize it.
    if (result == QDialog::Accepted) files = dialog->selectedFiles();
    dialog->deleteLater();
    co_return files;
}

}  // namespace

DirectoryService& PlatformServices::directories() {
    if (!registry().directories) registry().directories = std::make_shared<QtDirectoryService>();
    return *registry().directories;
}

FilePickerService& PlatformServices::filePicker() {
    if (!registry().filePicker) registry().filePicker = std::make_shared<QtFilePickerService>();
    return *registry().filePicker;
}

UuidGenerator& PlatformServices::uuid() {
    if (!registry().uuid) registry().uuid = std::make_shared<RandomUuidGenerator>();
    return *registry().uuid;
}

// Setting null empties the slot, and the next directories() call creates the Qt service again.
void PlatformServices::setDirectories(std::shared_ptr<DirectoryService> service) {
    registry().directories = std::move(service);
}
void PlatformServices::setFilePicker(std::shared_ptr<FilePickerService> service) {
    registry().filePicker = std::move(service);
}
void PlatformServices::setUuid(std::shared_ptr<UuidGenerator> generator) {
    registry().uuid = std::move(generator);
}

// Replaces services that were already set, unlike the getters, which fill only empty slots.
void PlatformServices::registerDefaults() {
    setDirectories(std::make_shared<QtDirectoryService>());
    setFilePicker(std::make_shared<QtFilePickerService>());
    setUuid(std::make_shared<RandomUuidGenerator>());
}

QString QtDirectoryService::documentsDirectory() {
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty()) {
        throw std::runtime_error("The documents folder of this user is unknown.");
    }
    // mkpath() also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(path)) {
        throw std::runtime_error(
            QStringLiteral("Could not create the documents folder %1.").arg(path).toStdString());
    }
    return QDir(path).absolutePath();
}

QString QtDirectoryService::temporaryDirectory() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absolutePath();
}

QCoro::Task<QStringList> QtFilePickerService::pickImageFiles() {
    auto* dialog = new QFileDialog(dialogParent());
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral(
        "Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif *.heic *.heif *.tif *.tiff)"));
    co_return co_await runDialog(dialog);
}

QCoro::Task<QStringList> QtFilePickerService::pickFileWithExtensions(QStringList extensions) {
    auto* dialog = new QFileDialog(dialogParent());
    dialog->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    // Extensions come without their dot: "json" and "zip" give the filter "(*.json *.zip)".
    for (const auto& ext : extensions) patterns << QStringLiteral("*.") + ext;
    dialog->setNameFilter(QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))));
    co_return co_await runDialog(dialog);
}

QCoro::Task<std::optional<QString>> QtFilePickerService::pickDirectory(QString dialogTitle) {
    auto* dialog = new QFileDialog(dialogParent(), dialogTitle);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const QStringList chosen = co_await runDialog(dialog);
    // An empty list means the dialog was cancelled, and first() needs at least one element.
    if (chosen.isEmpty()) co_return std::nullopt;
    co_return QDir(chosen.first()).absolutePath();
}

QString RandomUuidGenerator::v4() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

}  // namespace velmora
