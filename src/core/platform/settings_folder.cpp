/*
 * Reads and writes JSON objects as files in a settings folder under the user's documents. Reading
 * creates nothing and separates "no usable settings", an empty optional, from "could not be read",
 * an exception. Writing creates the folder when needed and replaces a file in one step, so a
 * failed write leaves the earlier content. Folders it creates and files it writes are open to
 * their owner alone.
 */
#include "core/platform/settings_folder.h"

#include "core/platform/platform_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmora {

namespace {

constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The execute right is what lets the owner enter the folder and reach the files in it.
constexpr QFileDevice::Permissions privateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

SettingsFileException::SettingsFileException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

// Worked out anew at each call, so it follows the directory service registered at that moment. The
// folder need not exist yet.
QString SettingsFolder::directory() {
    return QDir(PlatformServices::directories().documentsDirectory())
        .filePath(QStringLiteral("velmora/settings"));
}

QString SettingsFolder::filePath(const QString& fileName) { return QDir(directory()).filePath(fileName); }

std::optional<nlohmann::ordered_json> SettingsFolder::readObject(const QString& fileName) {
    const QString path = filePath(fileName);
    QFileInfo info(path);
    if (!info.exists()) return std::nullopt;

    // Named separately so that the message tells the real cause.
    if (info.isDir()) {
        throw SettingsFileException(QStringLiteral("Could not read %1: it is a folder").arg(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SettingsFileException(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // readAll() gives no sign of failure in its result, so without this test a broken read would
    // pass for short or empty content.
    if (file.error() != QFileDevice::NoError) {
        throw SettingsFileException(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    }

    // The parser rejects ill-formed UTF-8 as well as malformed JSON.
    auto parsed = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr,
                                                /*allow_exceptions=*/false);
    // Valid JSON of another kind, such as [1, 2], is treated like malformed text and like a
    // missing file: no object.
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// Indents by two spaces and keeps the keys in the order they were inserted, as ordered_json stores
// them.
QByteArray SettingsFolder::encode(const nlohmann::ordered_json& object) {
    const std::string text = object.dump(2);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString SettingsFolder::ensureDirectory() {
    const QString path = directory();
    // A folder that is already there keeps its permissions; only a newly created one is restricted
    // below.
    if (QFileInfo(path).isDir()) return path;
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        throw SettingsFileException(QStringLiteral("Could not create the folder %1").arg(path));
    }
    QFile::setPermissions(path, privateFolder);
    return path;
}

void SettingsFolder::writeObject(const QString& fileName, const nlohmann::ordered_json& object) {
    writeBytes(fileName, encode(object));
}

void SettingsFolder::writeBytes(const QString& fileName, const QByteArray& bytes) {
    ensureDirectory();
    const QString path = filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw SettingsFileException(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    }
    // Done before the first byte is written, so the content does not sit in the temporary file
    // under wider permissions.
    file.setPermissions(privateFile);
    // flush() pushes buffered bytes out, so a full disk can show up here. The reason is copied
    // before cancelWriting(), which could change the file's error state.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw SettingsFileException(QStringLiteral("Could not write %1: %2").arg(path, reason));
    }
    // commit() syncs the data to disk before it renames the file into place.
    if (!file.commit()) {
        throw SettingsFileException(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    }
    QFile::setPermissions(path, privateFile);
}

void SettingsFolder::remove(const QString& fileName) {
    const QString path = filePath(fileName);
    QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone; the second test lets such
    // a link be deleted too. A name with nothing behind it is no error.
    if (!info.exists() && !info.isSymLink()) return;
    QFile file(path);
    if (!file.remove()) {
        throw SettingsFileException(QStringLiteral("Could not delete %1: %2").arg(path, file.errorString()));
    }
}

}  // namespace velmora
