#include "core/identity/app_icon_storage.h"

#include "core/platform/settings_folder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtConcurrent/QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace velmora {
namespace {

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Outcome of decoding a user's picture off the UI thread.
struct CustomPicture {
    bool decoded = false;
    QByteArray png;
};

CustomPicture decodeCustomPicture(const QString& path) {
    CustomPicture result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return result;
    // The format comes from the content, whatever the name says.
    QImage image;
    if (!image.loadFromData(file.readAll()) || image.isNull()) return result;
    result.decoded = true;
    result.png = encodePng(normalizeAppIcon(image));
    return result;
}

// A preset's picture, and whether the file at path holds it already.
struct PresetPicture {
    QByteArray png;
    bool stored = false;
};

// Drawn and compared on the pool. At every start the stored picture is the
// same one, and writing it again had the UI thread wait for the disk.
PresetPicture presetPicture(AppIconPreset preset, const QString& path) {
    PresetPicture result;
    result.png = encodePng(renderAppIconPreset(preset));
    QFile file(path);
    result.stored = file.size() == result.png.size() && file.open(QIODevice::ReadOnly) &&
                    file.readAll() == result.png;
    return result;
}

}  // namespace

QString AppIconStorage::settingsFileName() {
    return QStringLiteral("app_icon_settings.json");
}
QString AppIconStorage::pictureFileName() {
    return QStringLiteral("app_icon_window.png");
}

AppIconSelection appIconSelectionForFile(AppIconMode mode, AppIconPreset preset,
                                         const QString& path) {
    AppIconSelection s;
    s.mode = mode;
    s.preset = preset;
    s.iconFilePath = path;
    s.iconModifiedMillis = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    if (mode == AppIconMode::custom) s.customImagePath = path;
    return s;
}

QCoro::Task<AppIconSelection> AppIconStorage::writePresetPicture(AppIconPreset preset) {
    QFuture<PresetPicture> drawing =
        QtConcurrent::run(presetPicture, preset, SettingsFolder::filePath(pictureFileName()));
    const PresetPicture picture = co_await drawing;
    if (!picture.stored) SettingsFolder::writeBytes(pictureFileName(), picture.png);
    co_return appIconSelectionForFile(AppIconMode::preset, preset,
                                      SettingsFolder::filePath(pictureFileName()));
}

QCoro::Task<AppIconSelection> AppIconStorage::read() {
    AppIconMode mode = AppIconMode::preset;
    AppIconPreset preset = AppIconPreset::orbital;
    if (const auto object = SettingsFolder::readObject(settingsFileName())) {
        auto text = [&](const char* key) -> QString {
            const auto it = object->find(key);
            return it != object->end() && it->is_string()
                       ? QString::fromStdString(it->get<std::string>())
                       : QString();
        };
        mode = appIconModeFromName(text("mode")).value_or(AppIconMode::preset);
        preset = appIconPresetFromName(text("app_icon")).value_or(AppIconPreset::orbital);
    }
    const QString picture = SettingsFolder::filePath(pictureFileName());
    if (mode == AppIconMode::custom && QFileInfo(picture).isFile()) {
        co_return appIconSelectionForFile(AppIconMode::custom, preset, picture);
    }
    // A custom choice whose picture has gone reads as its preset again.
    co_return co_await writePresetPicture(preset);
}

QCoro::Task<AppIconSelection> AppIconStorage::writePreset(AppIconPreset preset) {
    nlohmann::ordered_json object;
    object["mode"] = "preset";
    object["app_icon"] = toName(preset).toStdString();
    SettingsFolder::writeObject(settingsFileName(), object);
    co_return co_await writePresetPicture(preset);
}

QCoro::Task<AppIconSelection> AppIconStorage::writeCustomImage(QString path) {
    if (!QFileInfo(path).isFile()) throw AppIconException("Selected image file does not exist.");
    // Decoding and scaling run off the UI thread. (The future is kept in a local:
    // GCC 12 mishandles lambda temporaries inside a co_await expression.)
    QFuture<CustomPicture> decoding = QtConcurrent::run(decodeCustomPicture, path);
    const CustomPicture picture = co_await decoding;
    if (!QFileInfo(path).isFile()) throw AppIconException("Selected image file does not exist.");
    if (!picture.decoded) throw AppIconException("Unsupported image format.");
    SettingsFolder::writeBytes(pictureFileName(), picture.png);
    nlohmann::ordered_json object;
    object["mode"] = "custom";
    object["app_icon"] = "orbital";
    SettingsFolder::writeObject(settingsFileName(), object);
    co_return appIconSelectionForFile(AppIconMode::custom, AppIconPreset::orbital,
                                      SettingsFolder::filePath(pictureFileName()));
}

QCoro::Task<AppIconSelection> AppIconStorage::reset() {
    co_return co_await writePreset(AppIconPreset::orbital);
}

}  // namespace velmora
