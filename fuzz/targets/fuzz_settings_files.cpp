// A settings file with any bytes in it, read as the program reads it: the
// folder reader, then each kind of preference taken from the object.
#include "core/platform/platform_services.h"
#include "core/platform/settings_folder.h"
#include "core/settings/diary_ai_provider_config.h"
#include "core/settings/diary_theme_preset.h"
#include "core/settings/settings_json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace velmora;

namespace {

// Puts both directories under one root, so code that asks this service for a place to write ends
// up below that root and a fuzzing run leaves the user's own documents alone.
class FolderDirectories : public DirectoryService {
public:
    explicit FolderDirectories(QString root) : m_root(std::move(root)) {}
    QString documentsDirectory() override { return m_root; }
    QString temporaryDirectory() override { return m_root + QStringLiteral("/tmp"); }

private:
    QString m_root;
};

// Function statics are built in the order they are declared: dir exists before the lambda reads
// its path. The lambda runs once per process, so later inputs reuse the same folder and the same
// installed service.
QTemporaryDir& home() {
    static QTemporaryDir dir;
    static const bool installed = [] {
        PlatformServices::setDirectories(std::make_shared<FolderDirectories>(dir.path()));
        return true;
    }();
    (void)installed;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    home();
    const QString name = QStringLiteral("fuzzed.json");
    QDir().mkpath(SettingsFolder::directory());
    {
        // The inner block closes the file, which flushes it, before readObject opens the same
        // path.
        QFile file(SettingsFolder::filePath(name));
        // Truncate matters because each input reuses one file name: a 5-byte input after a 50-byte
        // one would otherwise keep 45 old bytes.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    std::optional<nlohmann::ordered_json> object;
    try {
        object = SettingsFolder::readObject(name);
    } catch (const SettingsFileException&) {
        // Refusing the bytes with this exception is an accepted outcome; another exception type
        // would escape and end the run as a finding.
        return 0;
    }
    if (!object) return 0;
    (void)settings_json::string(*object, "language");
    if (const auto theme = settings_json::string(*object, "theme")) {
        (void)diaryThemePresetFromName(*theme);
    }
    (void)settings_json::trimmedText(*object, "salt");
    (void)settings_json::boolean(*object, "enabled", false);
    const DiaryAiProviderConfig config = DiaryAiProviderConfig::fromJson(*object);
    // What the program writes back must read as the same settings.
    const nlohmann::ordered_json written = config.toJson();
    const QByteArray bytes = SettingsFolder::encode(written);
    // With exceptions turned off, a parse failure comes back as a discarded value, which the next
    // check turns into an abort.
    const auto reread =
        nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (reread.is_discarded()) std::abort();
    if (DiaryAiProviderConfig::fromJson(reread).toJson() != written) std::abort();
    return 0;
}
