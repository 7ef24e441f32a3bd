/*
 * Holds the process-wide services for folders, file dialogs and UUIDs, and supplies their plain
 * implementations. Each getter creates a default if nothing has been set, so code can ask without
 * prior registration; a setter replaces what is there. The registry has no lock of its own.
 */
#include "core/platform/platform_services.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <stdexcept>

namespace velmora {
namespace {

struct Registry {
    std::shared_ptr<DirectoryService> directories;
    std::shared_ptr<FilePickerService> filePicker;
    std::shared_ptr<UuidGenerator> uuid;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// The reference lasts while the registry keeps this service. Setting another may destroy it, so
// callers should ask again instead of storing it. Setting null brings the default back at the next
// request.
DirectoryService& PlatformServices::directories() {
    if (!registry().directories) registry().directories = std::make_shared<QtDirectoryService>();
    return *registry().directories;
}

FilePickerService& PlatformServices::filePicker() {
    // Without a registered picker every dialog counts as cancelled, so callers need no null check.
    if (!registry().filePicker) registry().filePicker = std::make_shared<UnavailableFilePickerService>();
    return *registry().filePicker;
}

UuidGenerator& PlatformServices::uuid() {
    if (!registry().uuid) registry().uuid = std::make_shared<RandomUuidGenerator>();
    return *registry().uuid;
}

void PlatformServices::setDirectories(std::shared_ptr<DirectoryService> service) {
    registry().directories = std::move(service);
}
void PlatformServices::setFilePicker(std::shared_ptr<FilePickerService> service) {
    registry().filePicker = std::move(service);
}
void PlatformServices::setUuid(std::shared_ptr<UuidGenerator> generator) {
    registry().uuid = std::move(generator);
}

// Leaves the file picker alone: one set earlier stays, otherwise the getter supplies the
// unavailable one.
void PlatformServices::registerDefaults() {
    setDirectories(std::make_shared<QtDirectoryService>());
    setUuid(std::make_shared<RandomUuidGenerator>());
}

QString QtDirectoryService::documentsDirectory() {
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty()) {
        throw std::runtime_error("The documents folder of this user is unknown.");
    }
    // Creates the folder if needed, since callers build their own paths beneath it; an existing
    // folder also passes.
    if (!QDir().mkpath(path)) {
        throw std::runtime_error(
            QStringLiteral("Could not create the documents folder %1.").arg(path).toStdString());
    }
    return QDir(path).absolutePath();
}

QString QtDirectoryService::temporaryDirectory() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absolutePath();
}

QCoro::Task<QStringList> UnavailableFilePickerService::pickImageFiles() { co_return {}; }

QCoro::Task<QStringList> UnavailableFilePickerService::pickFileWithExtensions(QStringList) {
    co_return {};
}

QCoro::Task<std::optional<QString>> UnavailableFilePickerService::pickDirectory(QString) {
    co_return std::nullopt;
}

QString RandomUuidGenerator::v4() {
    // Without braces the text is 36 characters, hyphens included, and fits directly into a file
    // name.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

}  // namespace velmora
