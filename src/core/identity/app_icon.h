#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <optional>

namespace velmora {

// The drawn icon presets, in the order the settings page shows them.
enum class AppIconPreset { orbital, sunrise, neonPulse, terminalCore, navigator };
inline constexpr std::array<AppIconPreset, 5> allAppIconPresets = {
    AppIconPreset::orbital, AppIconPreset::sunrise, AppIconPreset::neonPulse,
    AppIconPreset::terminalCore, AppIconPreset::navigator};

enum class AppIconMode { preset, custom };

QString toName(AppIconPreset preset);
QString toName(AppIconMode mode);
std::optional<AppIconPreset> appIconPresetFromName(const QString& name);
std::optional<AppIconMode> appIconModeFromName(const QString& name);

// The icon in effect: a preset's drawing or a custom picture, both stored in the
// window icon file.
struct AppIconSelection {
    AppIconMode mode = AppIconMode::preset;
    AppIconPreset preset = AppIconPreset::orbital;
    QString iconFilePath;
    qint64 iconModifiedMillis = 0;
    std::optional<QString> customImagePath;

    bool isCustom() const {
        return mode == AppIconMode::custom && customImagePath && !customImagePath->trimmed().isEmpty();
    }
    bool isPreset() const { return !isCustom(); }
    // Changes whenever the picture file is rewritten.
    QString cacheKey() const;

    // Used while the icon state loads or after it failed.
    static AppIconSelection fallback() { return {}; }

    bool operator==(const AppIconSelection& o) const {
        return mode == o.mode && preset == o.preset && iconFilePath == o.iconFilePath &&
               iconModifiedMillis == o.iconModifiedMillis && customImagePath == o.customImagePath;
    }
};

// Side of the window icon picture.
inline constexpr int appIconPictureSize = 256;

// The 256 x 256 RGBA picture of a preset, drawn pixel by pixel.
QImage renderAppIconPreset(AppIconPreset preset);
// Crops the centred square of a picture and scales it to 256 x 256 (bilinear).
QImage normalizeAppIcon(const QImage& picture);

// Colour of n gradient stops at t (0..1), each channel rounded half away from zero.
QRgb sampleIconGradient(const std::vector<QRgb>& stops, double t);

}  // namespace velmora
