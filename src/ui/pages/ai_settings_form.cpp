/*
 * Shows the provider pills, the three text fields and the two buttons of the AI settings, and
 * converts between the fields and a DiaryAiProviderConfig. A pill press goes through selectPreset,
 * which changes m_preset and maybe two fields; fillFrom loads a whole configuration and config
 * reads the form back. Saving and resetting are only signalled: the listener does the work and
 * reports its progress through setBusy. Apart from the pill labels, texts stay empty until
 * retranslate is called.
 */
#include "ui/pages/ai_settings_form.h"

#include "kit/action_button.h"
#include "kit/pill.h"
#include "kit/secret_field.h"
#include "ui/pages/settings_cards.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

AiSettingsForm::AiSettingsForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings-ai-form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_compatibility = new SettingsLabel(SettingsTextRole::body, this);
    column->addWidget(m_compatibility);
    m_providerLabel = new SettingsLabel(SettingsTextRole::label, this);
    column->addWidget(m_providerLabel);
    auto* pills = new WrapRow(this, 10);
    for (DiaryAiProviderPreset preset : allDiaryAiProviderPresets) {
        auto* pill = new Pill(displayLabel(preset));
        pill->setObjectName(QStringLiteral("settings-ai-preset-") + toId(preset));
        // The preset is captured by value, so each handler keeps its own one after the loop has
        // moved on.
        pill->setOnPressed([this, preset] { selectPreset(preset); });
        m_pills[preset] = pill;
        pills->add(pill);
    }
    column->addWidget(pills);
    m_baseUrl = new QLineEdit(this);
    m_baseUrl->setObjectName(QStringLiteral("settings-ai-base-url"));
    m_model = new QLineEdit(this);
    m_model->setObjectName(QStringLiteral("settings-ai-model"));
    m_apiKey = new SecretField(this);
    m_apiKey->setObjectName(QStringLiteral("settings-ai-api-key"));
    m_apiKey->eyeAction()->setObjectName(QStringLiteral("settings-ai-api-key-reveal"));
    // The cast gives the braced list a single element type; the order of the list is also the
    // order on screen.
    for (QLineEdit* field : {m_baseUrl, m_model, static_cast<QLineEdit*>(m_apiKey)}) {
        column->addWidget(field);
    }
    // Addresses and model ids are not prose: no prediction or capitals.
    m_baseUrl->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText |
                                   Qt::ImhNoAutoUppercase);
    m_model->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    connect(m_baseUrl, &QLineEdit::returnPressed, m_model, qOverload<>(&QWidget::setFocus));
    connect(m_model, &QLineEdit::returnPressed, m_apiKey, qOverload<>(&QWidget::setFocus));
    // Enter does not pass through the save button, so taking the button's handler away in setBusy
    // would not stop it. The flags are tested here for that reason.
    connect(m_apiKey, &QLineEdit::returnPressed, this, [this] {
        if (!m_saving && !m_resetting) Q_EMIT saveRequested();
    });
    m_environmentHint = new SettingsLabel(SettingsTextRole::hint, this);
    m_environmentHint->setObjectName(QStringLiteral("settings-ai-environment-hint"));
    column->addWidget(m_environmentHint);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_reset = new ActionButton(QString(), this);
    m_reset->setObjectName(QStringLiteral("settings-ai-reset"));
    m_reset->setVariant(ActionButtonVariant::outline);
    m_save = new ActionButton(QString(), this);
    m_save->setObjectName(QStringLiteral("settings-ai-save"));
    m_save->setGlyph(AppGlyph::save);
    buttons->addWidget(m_reset);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Installs the press handlers of both buttons for the first time, so it has to come after the
    // buttons are created.
    setBusy(false, false);
    refreshPills();
}

void AiSettingsForm::retranslate(const AppStrings& s) {
    m_compatibility->setText(s.diaryAiCompatibilityHint());
    m_providerLabel->setText(s.diaryAiProviderLabel());
    const QString dot = QStringLiteral(" · ");
    m_baseUrl->setPlaceholderText(s.diaryAiBaseUrlLabel() + dot + s.diaryAiBaseUrlHint());
    m_model->setPlaceholderText(s.diaryAiModelLabel() + dot + s.diaryAiModelHint());
    m_apiKey->setPlaceholderText(s.diaryAiApiKeyLabel() + dot + s.diaryAiApiKeyHint());
    m_environmentHint->setText(s.diaryAiApiKeyEnvironmentHint());
    m_reset->setLabel(s.resetDiaryAiConfig());
    m_save->setLabel(s.saveAction());
}

void AiSettingsForm::selectPreset(DiaryAiProviderPreset preset) {
    m_preset = preset;
    // Custom has no defaults to write. Going from another preset to Custom therefore leaves that
    // preset's address and model in place as a starting point for editing.
    if (preset != DiaryAiProviderPreset::custom) {
        m_baseUrl->setText(defaultBaseUrl(preset));
        m_model->setText(defaultModel(preset));
        m_baseUrl->end(false);
        m_model->end(false);
    }
    refreshPills();
}

void AiSettingsForm::fillFrom(const DiaryAiProviderConfig& config) {
    m_preset = config.preset();
    m_baseUrl->setText(config.normalizedBaseUrl());
    m_model->setText(config.normalizedModel());
    // A configuration without a key clears the field, so a key from an earlier fillFrom does not
    // linger.
    m_apiKey->setText(config.apiKey().value_or(QString()));
    for (QLineEdit* field : {m_baseUrl, m_model, static_cast<QLineEdit*>(m_apiKey)})
        field->end(false);
    refreshPills();
}

DiaryAiProviderConfig AiSettingsForm::config() const {
    // Passes the raw text. fillFrom shows the normalized values instead, so a saved and reloaded
    // form can differ from what was typed.
    return DiaryAiProviderConfig(toId(m_preset), m_baseUrl->text(), m_model->text(),
                                 m_apiKey->text());
}

// Two flags let only the pressed button show its progress while both lose their handlers.
// setBusy(true, false) puts Save into loading, leaves Reset without a spinner, empties both
// handlers and disables the pills. The text fields stay editable.
void AiSettingsForm::setBusy(bool saving, bool resetting) {
    m_saving = saving;
    m_resetting = resetting;
    const bool either = saving || resetting;
    m_save->setLoading(saving);
    m_reset->setLoading(resetting);
    m_save->setOnPressed(either ? std::function<void()>() : [this] { Q_EMIT saveRequested(); });
    m_reset->setOnPressed(either ? std::function<void()>() : [this] { Q_EMIT resetRequested(); });
    for (auto& [preset, pill] : m_pills) pill->setEnabled(!either);
}

void AiSettingsForm::refreshPills() {
    // Visits every pill, so the previous choice is unmarked in the same pass that marks the new
    // one.
    for (auto& [preset, pill] : m_pills) pill->setSelected(preset == m_preset);
}

}  // namespace velmora
