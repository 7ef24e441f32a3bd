#pragma once

#include "core/domain/diary_mood.h"
#include "core/localization/app_strings.h"
#include "ui/pages/settings_dialog_frame.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLineEdit;

namespace velmora {

// What Save makes of the typed name and emoji (both trimmed), or nothing when
// the dialog has to stay open: an emoji is always needed, a name too except
// for a built-in mood. A built-in mood whose name is left at its built-in label
// stores an empty label, so it keeps following the language. A new mood comes
// back with an empty id, not default, sort order 0.
std::optional<DiaryMood> resolveMoodDialogResult(const std::optional<DiaryMood>& mood,
                                                 const QString& name, const QString& emoji,
                                                 const AppStrings& strings);

// Adds a mood, or edits the one given.
class MoodDialog : public SettingsDialogFrame {
    Q_OBJECT
public:
    MoodDialog(QWidget* host, std::optional<DiaryMood> mood,
               std::shared_ptr<std::optional<DiaryMood>> result = {});

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* emojiField() const { return m_emoji; }
    void submit() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<DiaryMood> m_mood;
    std::shared_ptr<std::optional<DiaryMood>> m_result;
    QLineEdit* m_name;
    QLineEdit* m_emoji;
};

// The mood to store, or nothing when cancelled.
QCoro::Task<std::optional<DiaryMood>> showMoodDialog(QWidget* context,
                                                     std::optional<DiaryMood> mood);

}  // namespace velmora
