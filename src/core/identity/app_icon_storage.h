#pragma once

#include "core/identity/app_icon.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace velmora {

// A picture the icon cannot be made from; what() is the text the settings page
// shows after its prefix.
class AppIconException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The icon choice (app_icon_settings.json) and the window's icon picture
// (app_icon_window.png) in the settings folder.
class AppIconStorage {
public:
    static QString settingsFileName();
    static QString pictureFileName();

    // The stored choice; a preset's picture is drawn anew and written.
    QCoro::Task<AppIconSelection> read();
    QCoro::Task<AppIconSelection> writePreset(AppIconPreset preset);
    // Crops, scales and stores a picture of the user's; fails with "Selected
    // image file does not exist." or "Unsupported image format." and then
    // leaves everything as it was.
    QCoro::Task<AppIconSelection> writeCustomImage(QString path);
    QCoro::Task<AppIconSelection> reset();

private:
    QCoro::Task<AppIconSelection> writePresetPicture(AppIconPreset preset);
};

// The selection for the picture file as it is on disk now.
AppIconSelection appIconSelectionForFile(AppIconMode mode, AppIconPreset preset, const QString& path);

}  // namespace velmora
