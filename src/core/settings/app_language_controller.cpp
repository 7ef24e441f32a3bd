/*
 * Loads the interface language through its storage, saves changes to it and maps it to a Qt
 * locale.
 */
#include "core/settings/app_language_controller.h"

namespace velmora {

AppLanguageController::AppLanguageController(std::shared_ptr<AppLanguageStorage> storage)
    : m_storage(std::move(storage)) {}

QCoro::Task<AppLanguage> AppLanguageController::build() { co_return co_await m_storage->read(); }

QCoro::Task<void> AppLanguageController::setLanguage(AppLanguage language) {
    // The lambda captures a copy of this shared pointer instead of the controller, so a write
    // keeps its storage alive by itself.
    auto storage = m_storage;
    auto task = applyChange(language, currentOr(AppLanguage::system),
                         [storage, language] { return storage->write(language); });
    co_await std::move(task);
}

AppLanguage resolveAppLanguage(const AsyncValue<AppLanguage>& state) {
    return state.hasValue() ? state.value() : AppLanguage::system;
}

// Only a language is passed to QLocale, so Qt picks the territory itself.
std::optional<QLocale> localeForLanguage(AppLanguage language) {
    switch (language) {
    case AppLanguage::chinese: return QLocale(QLocale::Chinese);
    case AppLanguage::english: return QLocale(QLocale::English);
    case AppLanguage::system: break;
    }
    return std::nullopt;
}

}  // namespace velmora
