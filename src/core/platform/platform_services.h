#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace velmora {

// The application folders of the platform.
class DirectoryService {
public:
    virtual ~DirectoryService() = default;
    // Absolute path of the user's documents folder; it exists after the call.
    virtual QString documentsDirectory() = 0;
    // Absolute path of a folder for scratch files.
    virtual QString temporaryDirectory() = 0;
};

// The platform's file and folder dialogs. A cancelled dialog gives nothing.
class FilePickerService {
public:
    virtual ~FilePickerService() = default;
    virtual QCoro::Task<QStringList> pickImageFiles() = 0;
    virtual QCoro::Task<QStringList> pickFileWithExtensions(QStringList extensions) = 0;
    virtual QCoro::Task<std::optional<QString>> pickDirectory(QString dialogTitle) = 0;
};

class UuidGenerator {
public:
    virtual ~UuidGenerator() = default;
    // A random UUID (version 4) in canonical lower-case form.
    virtual QString v4() = 0;
};

// The services the host registers before the library's entry runs. Tests put
// fakes in their place.
class PlatformServices {
public:
    static DirectoryService& directories();
    static FilePickerService& filePicker();
    static UuidGenerator& uuid();

    static void setDirectories(std::shared_ptr<DirectoryService> service);
    static void setFilePicker(std::shared_ptr<FilePickerService> service);
    static void setUuid(std::shared_ptr<UuidGenerator> generator);

    // Registers the windowless implementations (Qt's standard paths, random
    // UUIDs). The program adds the file dialogs of the widget kit.
    static void registerDefaults();
};

class QtDirectoryService : public DirectoryService {
public:
    QString documentsDirectory() override;
    QString temporaryDirectory() override;
};

// Where no window can show a dialog (the command line, tests): every pick is
// answered as cancelled.
class UnavailableFilePickerService : public FilePickerService {
public:
    QCoro::Task<QStringList> pickImageFiles() override;
    QCoro::Task<QStringList> pickFileWithExtensions(QStringList extensions) override;
    QCoro::Task<std::optional<QString>> pickDirectory(QString dialogTitle) override;
};

class RandomUuidGenerator : public UuidGenerator {
public:
    QString v4() override;
};

}  // namespace velmora
