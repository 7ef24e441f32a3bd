#pragma once

#include "core/container/state_holder.h"
#include "core/identity/app_icon_storage.h"

#include <memory>

namespace velmora {

// The icon in effect. Changes go to the storage first, because the new
// selection carries the rewritten picture's modification time.
class AppIconController : public AsyncNotifier<AppIconSelection> {
public:
    explicit AppIconController(std::shared_ptr<AppIconStorage> storage);

    QCoro::Task<void> setPreset(AppIconPreset preset);
    QCoro::Task<void> setCustomImage(QString path);
    QCoro::Task<void> reset();

protected:
    QCoro::Task<AppIconSelection> build() override;

private:
    QCoro::Task<void> apply(QCoro::Task<AppIconSelection> change);
    std::shared_ptr<AppIconStorage> m_storage;
};

// The loaded selection, else the orbital preset with no picture.
AppIconSelection resolveAppIconSelection(const AsyncValue<AppIconSelection>& state);

}  // namespace velmora
