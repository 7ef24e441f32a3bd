/*
 * Holds the icon selection as asynchronous state: the storage's read() fills it first, and a
 * change runs a storage write whose result becomes the new state. The public changes all go
 * through apply(), which also handles failure.
 */
#include "core/identity/app_icon_controller.h"

namespace velmora {

AppIconController::AppIconController(std::shared_ptr<AppIconStorage> storage) : m_storage(std::move(storage)) {}

QCoro::Task<AppIconSelection> AppIconController::build() { co_return co_await m_storage->read(); }

QCoro::Task<void> AppIconController::apply(QCoro::Task<AppIconSelection> change) {
    // The controller can be destroyed while the change is awaited, so afterwards the state is
    // touched only through this guard.
    QPointer<StateHolderBase> self(this);
    const std::optional<AppIconSelection> previous =
        state().hasValue() ? std::optional<AppIconSelection>(state().value()) : std::nullopt;
    try {
        AppIconSelection selection = co_await std::move(change);
        if (self) setState(AsyncValue<AppIconSelection>::data(std::move(selection)));
    } catch (...) {
        const auto error = std::current_exception();
        if (self) {
            // The error is set first and the previous selection after it, so a failed change ends
            // on the last good value; without one, the error stays.
            setState(AsyncValue<AppIconSelection>::error(error));
            if (previous) setState(AsyncValue<AppIconSelection>::data(*previous));
        }
        std::rethrow_exception(error);
    }
}

QCoro::Task<void> AppIconController::setPreset(AppIconPreset preset) {
    co_await apply(m_storage->writePreset(preset));
}

QCoro::Task<void> AppIconController::setCustomImage(QString path) {
    co_await apply(m_storage->writeCustomImage(std::move(path)));
}

QCoro::Task<void> AppIconController::reset() { co_await apply(m_storage->reset()); }

AppIconSelection resolveAppIconSelection(const AsyncValue<AppIconSelection>& state) {
    // A value present while hasValue() is false is passed over for the fallback.
    if (const auto* value = state.valueOrNull(); value && state.hasValue()) return *value;
    return AppIconSelection::fallback();
}

}  // namespace velmora
