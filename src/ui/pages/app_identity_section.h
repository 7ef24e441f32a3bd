#pragma once

#include "core/identity/app_icon.h"
#include "core/localization/app_strings.h"

#include <QWidget>

#include <map>

class QLineEdit;

namespace velmora {

class ActionButton;
class ContextTooltip;
class IconOptionCard;
class SettingsLabel;

// The app name field with its two buttons, then the icon cards of the presets
// and the buttons for a picture of one's own and for the default icon.
class AppIdentitySection : public QWidget {
    Q_OBJECT
public:
    explicit AppIdentitySection(QWidget* parent = nullptr);

    void retranslate(const AppStrings& strings);
    void setSelection(const AppIconSelection& selection);
    void setNameBusy(bool saving, bool resetting);
    void setIconBusy(bool busy);

    QLineEdit* nameField() const { return m_name; }
    IconOptionCard* card(AppIconPreset preset) const { return m_cards.at(preset); }
    ActionButton* saveNameButton() const { return m_saveName; }
    ActionButton* resetNameButton() const { return m_resetName; }
    ActionButton* chooseImageButton() const { return m_chooseImage; }
    ActionButton* resetIconButton() const { return m_resetIcon; }

Q_SIGNALS:
    void saveNameRequested();
    void resetNameRequested();
    void presetRequested(AppIconPreset preset);
    void chooseImageRequested();
    void resetIconRequested();

private:
    SettingsLabel* m_nameLabel;
    ContextTooltip* m_nameTooltip;
    QLineEdit* m_name;
    ActionButton* m_resetName;
    ActionButton* m_saveName;
    SettingsLabel* m_iconLabel;
    ContextTooltip* m_iconTooltip;
    std::map<AppIconPreset, IconOptionCard*> m_cards;
    ActionButton* m_chooseImage;
    ActionButton* m_resetIcon;
    bool m_savingName = false;
    bool m_resettingName = false;
};

}  // namespace velmora
