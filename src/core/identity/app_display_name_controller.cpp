/*
 * Loads, changes and clears the app's display name, and picks the name to show. save() and reset()
 * both go through change(), which hands the new name, the current one and a write step to
 * applyChange().
 */
#include "core/identity/app_display_name_controller.h"

namespace velmora {

AppDisplayNameController::AppDisplayNameController(std::shared_ptr<AppDisplayNameStorage> storage)
    : m_storage(std::move(storage)) {}

QCoro::Task<std::optional<QString>> AppDisplayNameController::build() {
    co_return co_await m_storage->read();
}

QCoro::Task<void> AppDisplayNameController::save(QString name) {
    const QString trimmed = name.trimmed();
    auto task = change(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    co_await std::move(task);
}

QCoro::Task<void> AppDisplayNameController::reset() {
    auto task = change(std::nullopt);
    co_await std::move(task);
}

QCoro::Task<void> AppDisplayNameController::change(std::optional<QString> name) {
    auto storage = m_storage;
    // The write step holds its own copies of the storage pointer and the name, so it depends on
    // neither the controller nor this coroutine's frame.
    auto task = applyChange(name, currentOr(std::nullopt), [storage, name] { return storage->write(name); });
    co_await std::move(task);
}

QString resolveAppDisplayName(const AsyncValue<std::optional<QString>>& state, const AppStrings& strings) {
    Q_UNUSED(strings);
    // No loaded value, a value without a name and a blank name all lead to the default.
    if (const auto* name = state.valueOrNull(); name && *name && !(*name)->trimmed().isEmpty()) {
        return **name;
    }
    return QStringLiteral("日记");
}

}  // namespace velmora
