/*
 * Asks for a mood's name and emoji and hands the result back to an awaiting caller.
 * showMoodDialog() creates the dialog and waits on a relay object; submit() passes the typed text
 * through resolveMoodDialogResult(), writes the mood into a shared slot and finishes. The slot
 * must be filled before finish(), because the caller reads it as soon as the answer arrives.
 */
#include "ui/pages/mood_dialog.h"

#include "kit/overlay_host.h"
#include "ui/widgets/widget_strings.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace velmora {

std::optional<DiaryMood> resolveMoodDialogResult(const std::optional<DiaryMood>& mood,
                                                 const QString& name, const QString& emoji,
                                                 const AppStrings& strings) {
    const QString label = name.trimmed();
    const QString symbol = emoji.trimmed();
    if (symbol.isEmpty()) return std::nullopt;
    // An empty name is accepted only here: a built-in mood saved with a blank name stores an empty
    // label, just as if its built-in label had been left in place.
    const bool builtIn = mood && mood->isDefault;
    if (label.isEmpty() && !builtIn) return std::nullopt;
    if (!mood) {
        DiaryMood created;
        created.emoji = symbol;
        created.label = label;
        return created;
    }
    // The comparison uses the label in the language of strings. If that label is "Happy", leaving
    // "Happy" stores an empty label, while "Sunny" is stored as typed.
    const bool followsLanguage = builtIn && label == strings.defaultMoodLabel(mood->id);
    return mood->copyWith(symbol, followsLanguage ? QString() : label);
}

MoodDialog::MoodDialog(QWidget* host, std::optional<DiaryMood> mood,
                       std::shared_ptr<std::optional<DiaryMood>> result)
    : SettingsDialogFrame(host), m_mood(std::move(mood)), m_result(std::move(result)) {
    setObjectName(QStringLiteral("settings-mood-dialog"));
    const AppStrings s = stringsOf(this);
    // Tests the member, since the mood parameter has already been moved from.
    setTitle(m_mood ? s.editMood() : s.addMood());
    setActionLabels(s.cancelAction(), s.saveAction());
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("settings-mood-name"));
    m_name->setPlaceholderText(s.moodNameLabel() + QStringLiteral(" · ") + s.moodNameHint());
    m_emoji = new QLineEdit(this);
    m_emoji->setObjectName(QStringLiteral("settings-mood-emoji"));
    m_emoji->setPlaceholderText(s.moodEmojiLabel() + QStringLiteral(" · ") + s.moodEmojiHint());
    if (m_mood) {
        m_name->setText(m_mood->isDefault ? s.moodLabel(*m_mood) : m_mood->label);
        m_emoji->setText(m_mood->emoji);
    }
    fields()->addWidget(m_name);
    fields()->addWidget(m_emoji);
    connect(m_name, &QLineEdit::returnPressed, m_emoji, qOverload<>(&QWidget::setFocus));
    connect(m_emoji, &QLineEdit::returnPressed, this, &MoodDialog::submit);
    // Called by hand with a null event once both fields are in, so the resizeEvent() reached from
    // here must not read its argument.
    resizeEvent(nullptr);
}

void MoodDialog::showEvent(QShowEvent* event) {
    SettingsDialogFrame::showEvent(event);
    m_name->setFocus(Qt::OtherFocusReason);
}

void MoodDialog::submit() {
    auto mood = resolveMoodDialogResult(m_mood, m_name->text(), m_emoji->text(), stringsOf(this));
    // Input that cannot be saved leaves the dialog open with the text untouched.
    if (!mood) return;
    // The slot is optional: the constructor's default leaves this pointer null.
    if (m_result) *m_result = std::move(mood);
    finish(true);
}

namespace {

// Owned by the waiting coroutine, so the object being awaited does not disappear along with the
// dialog.
class MoodAnswer : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(bool saved);
};

}  // namespace

QCoro::Task<std::optional<DiaryMood>> showMoodDialog(QWidget* context,
                                                     std::optional<DiaryMood> mood) {
    QWidget* host = overlayHostFor(context);
    // With no host to show the dialog on, the caller gets the same answer as for a cancel.
    if (!host) co_return std::nullopt;
    auto result = std::make_shared<std::optional<DiaryMood>>();
    auto answer = std::make_unique<MoodAnswer>();
    auto* dialog = new MoodDialog(host, std::move(mood), result);
    QObject::connect(dialog, &SettingsDialogFrame::finished, answer.get(), &MoodAnswer::answered,
                     Qt::DirectConnection);
    const bool saved = co_await qCoro(answer.get(), &MoodAnswer::answered);
    if (!saved) co_return std::nullopt;
    co_return *result;
}

}  // namespace velmora

#include "mood_dialog.moc"
