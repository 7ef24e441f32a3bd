/*
 * Drives the AI switches with a single controller class that is told its key. Loading and saving
 * turn that key into the matching named storage method, and a change is published through the
 * preference base class. Where no value is loaded, a switch counts as on.
 */
#include "core/settings/diary_ai_visibility_controller.h"

#include <cstring>

namespace velmora {

// Keeps the key's pointer, not a copy of its text, so the text must outlive the controller and its
// writes; the derived classes pass static constants.
DiaryAiSwitchController::DiaryAiSwitchController(std::shared_ptr<DiaryAiSettingsStorage> storage,
                                                 const char* key)
    : m_storage(std::move(storage)), m_key(key) {}

namespace {

// Goes through the storage's named operations, so a storage that replaces
// them (a test double) sees every read and write.
QCoro::Task<bool> readNamed(DiaryAiSettingsStorage& storage, const char* key) {
    // Compares the text, not the pointer, so an equal key from elsewhere also matches.
    if (std::strcmp(key, DiaryAiSettingsStorage::visibilityKey) == 0) return storage.readVisibility();
    if (std::strcmp(key, DiaryAiSettingsStorage::emotionalCompanionKey) == 0) {
        return storage.readEmotionalCompanionVisibility();
    }
    // The last switch is not checked for: any key other than the two above ends up here, and
    // likewise in writeNamed.
    return storage.readProblemSuggestionVisibility();
}

QCoro::Task<void> writeNamed(DiaryAiSettingsStorage& storage, const char* key, bool enabled) {
    if (std::strcmp(key, DiaryAiSettingsStorage::visibilityKey) == 0) return storage.writeVisibility(enabled);
    if (std::strcmp(key, DiaryAiSettingsStorage::emotionalCompanionKey) == 0) {
        return storage.writeEmotionalCompanionVisibility(enabled);
    }
    return storage.writeProblemSuggestionVisibility(enabled);
}

}  // namespace

QCoro::Task<bool> DiaryAiSwitchController::build() { co_return co_await readNamed(*m_storage, m_key); }

QCoro::Task<void> DiaryAiSwitchController::setEnabled(bool enabled) {
    // writeNamed takes only a reference, so the lambda holds this shared pointer to own the
    // storage.
    auto storage = m_storage;
    const char* key = m_key;
    auto task = applyChange(enabled, currentOr(true),
                         [storage, key, enabled] { return writeNamed(*storage, key, enabled); });
    co_await std::move(task);
}

bool resolveSwitch(const AsyncValue<bool>& state) { return state.hasValue() ? state.value() : true; }

}  // namespace velmora
