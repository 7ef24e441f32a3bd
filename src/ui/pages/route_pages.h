#pragma once

#include "kit/app_router.h"

class QWidget;

namespace velmora {

// The page of each location. Screens that have not landed yet show a themed
// placeholder in their place, so every location resolves.
QWidget* createHomePage(const PageContext& context);
QWidget* createTimelinePage(const PageContext& context);
QWidget* createEditorPage(const PageContext& context);
QWidget* createSettingsPage(const PageContext& context);
QWidget* createTrashPage(const PageContext& context);
QWidget* createTrashPreviewPage(const PageContext& context);
QWidget* createMigrationPage(const PageContext& context);
QWidget* createCameraCapturePage(const PageContext& context);
QWidget* createVideoPreviewPage(const PageContext& context);
QWidget* createImagePreviewPage(const PageContext& context);
QWidget* createLookBackPage(const PageContext& context);

// Whether the camera location asks for video mode: exactly "video".
bool cameraLocationWantsVideo(const QUrlQuery& query);

}  // namespace velmora
