#pragma once

#include "core/localization/app_strings.h"
#include "core/settings/diary_ai_provider_config.h"

#include <QWidget>

#include <map>

class QLineEdit;

namespace velmora {

class ActionButton;
class Pill;
class SecretField;
class SettingsLabel;

// The provider form of the AI section. Choosing a provider only changes the
// form: every preset but Custom writes its default base URL and model into the
// fields, Custom keeps what they hold, and the key is never touched. Nothing is
// stored until Save (or Enter in the key field).
class AiSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit AiSettingsForm(QWidget* parent = nullptr);

    void retranslate(const AppStrings& strings);
    void selectPreset(DiaryAiProviderPreset preset);
    DiaryAiProviderPreset selectedPreset() const { return m_preset; }
    // Puts a configuration into the form as it would be stored.
    void fillFrom(const DiaryAiProviderConfig& config);
    // The form as typed, for saving.
    DiaryAiProviderConfig config() const;
    void setBusy(bool saving, bool resetting);

    QLineEdit* baseUrlField() const { return m_baseUrl; }
    QLineEdit* modelField() const { return m_model; }
    SecretField* apiKeyField() const { return m_apiKey; }
    Pill* presetPill(DiaryAiProviderPreset preset) const { return m_pills.at(preset); }
    ActionButton* saveButton() const { return m_save; }
    ActionButton* resetButton() const { return m_reset; }

Q_SIGNALS:
    void saveRequested();
    void resetRequested();

private:
    void refreshPills();

    DiaryAiProviderPreset m_preset = DiaryAiProviderPreset::dashScope;
    bool m_saving = false;
    bool m_resetting = false;
    SettingsLabel* m_compatibility;
    SettingsLabel* m_providerLabel;
    std::map<DiaryAiProviderPreset, Pill*> m_pills;
    QLineEdit* m_baseUrl;
    QLineEdit* m_model;
    SecretField* m_apiKey;
    SettingsLabel* m_environmentHint;
    ActionButton* m_reset;
    ActionButton* m_save;
};

}  // namespace velmora
