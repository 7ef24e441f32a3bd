#pragma once

#include "core/platform/platform_services.h"

namespace velmora {

// The desktop's file and folder dialogs, opened window-modal over the active
// window and awaited without a nested event loop.
class FileDialogPickerService : public FilePickerService {
public:
    QCoro::Task<QStringList> pickImageFiles() override;
    QCoro::Task<QStringList> pickFileWithExtensions(QStringList extensions) override;
    QCoro::Task<std::optional<QString>> pickDirectory(QString dialogTitle) override;
};

}  // namespace velmora
