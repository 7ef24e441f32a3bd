/*
 * Lets the user edit the app's name and choose its icon, but carries out neither: button presses,
 * card clicks and Enter leave as signals. The listener answers through setSelection, setNameBusy
 * and setIconBusy, which are what changes the marked card and blocks further requests. Name and
 * icon have separate busy states, so work on one leaves the other usable. Labels and help texts
 * are empty until retranslate is called.
 */
#include "ui/pages/app_identity_section.h"

#include "kit/action_button.h"
#include "kit/context_tooltip.h"
#include "ui/pages/settings_cards.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {
namespace {

// The row has no parent when it is returned; the caller hands it to a layout with addLayout, which
// takes ownership. The trailing stretch keeps the tooltip right beside the label instead of at the
// far edge.
QHBoxLayout* labelWithTooltip(SettingsLabel* label, ContextTooltip* tooltip) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(label);
    row->addWidget(tooltip);
    row->addStretch(1);
    return row;
}

}  // namespace

AppIdentitySection::AppIdentitySection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings-app-identity"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_nameLabel = new SettingsLabel(SettingsTextRole::label, this);
    m_nameLabel->setWordWrap(false);
    m_nameTooltip = new ContextTooltip(QString(), this);
    column->addLayout(labelWithTooltip(m_nameLabel, m_nameTooltip));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("settings-app-name-field"));
    column->addWidget(m_name);
    // Enter reaches the signal without the save button, so it needs its own test of the busy flags
    // that setNameBusy stores.
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        if (!m_savingName && !m_resettingName) Q_EMIT saveNameRequested();
    });
    auto* nameButtons = new QHBoxLayout;
    nameButtons->setSpacing(10);
    m_resetName = new ActionButton(QString(), this);
    m_resetName->setObjectName(QStringLiteral("settings-app-name-reset"));
    m_resetName->setVariant(ActionButtonVariant::outline);
    m_saveName = new ActionButton(QString(), this);
    m_saveName->setObjectName(QStringLiteral("settings-app-name-save"));
    m_saveName->setGlyph(AppGlyph::save);
    nameButtons->addWidget(m_resetName);
    nameButtons->addWidget(m_saveName);
    nameButtons->addStretch(1);
    column->addLayout(nameButtons);

    column->addSpacing(6);
    m_iconLabel = new SettingsLabel(SettingsTextRole::label, this);
    m_iconLabel->setWordWrap(false);
    m_iconTooltip = new ContextTooltip(QString(), this);
    column->addLayout(labelWithTooltip(m_iconLabel, m_iconTooltip));
    auto* cards = new WrapRow(this, 14);
    for (AppIconPreset preset : allAppIconPresets) {
        auto* card = new IconOptionCard(preset);
        // A click only reports the wish. This class marks a card in setSelection alone, so the
        // listener has to call that once the icon has really changed.
        connect(card, &QAbstractButton::clicked, this,
                [this, preset] { Q_EMIT presetRequested(preset); });
        m_cards[preset] = card;
        cards->add(card);
    }
    column->addWidget(cards);
    auto* iconButtons = new QHBoxLayout;
    iconButtons->setSpacing(10);
    m_chooseImage = new ActionButton(QString(), this);
    m_chooseImage->setObjectName(QStringLiteral("settings-app-icon-choose"));
    m_chooseImage->setVariant(ActionButtonVariant::tinted);
    m_chooseImage->setGlyph(AppGlyph::imageSearch);
    m_resetIcon = new ActionButton(QString(), this);
    m_resetIcon->setObjectName(QStringLiteral("settings-app-icon-reset"));
    m_resetIcon->setVariant(ActionButtonVariant::outline);
    m_resetIcon->setGlyph(AppGlyph::restart);
    iconButtons->addWidget(m_chooseImage);
    iconButtons->addWidget(m_resetIcon);
    iconButtons->addStretch(1);
    column->addLayout(iconButtons);
    // These two calls give the four buttons their first handlers, and they touch the cards as
    // well, so they must stay after everything has been built.
    setNameBusy(false, false);
    setIconBusy(false);
}

void AppIdentitySection::retranslate(const AppStrings& s) {
    m_nameLabel->setText(s.appNameLabel());
    m_nameTooltip->setHelpText(s.appNameDesktopHint());
    m_name->setPlaceholderText(s.appNameHint());
    m_resetName->setLabel(s.resetAppName());
    m_saveName->setLabel(s.saveAction());
    m_iconLabel->setText(s.appIconTitle());
    m_iconTooltip->setHelpText(s.appIconHint());
    // The cards' titles are looked up by the preset's name, so a language change reaches them like
    // the other texts.
    for (auto& [preset, card] : m_cards) card->setLabel(s.titleForAppIcon(toName(preset)));
    m_chooseImage->setLabel(s.pickWindowIcon());
    m_resetIcon->setLabel(s.resetAppIcon());
}

// A selection that is not a preset, such as a picture of the user's own, leaves every card
// unmarked. The isPreset test is needed because the preset member is compared only when it is the
// one that counts.
void AppIdentitySection::setSelection(const AppIconSelection& selection) {
    for (auto& [preset, card] : m_cards)
        card->setSelected(selection.isPreset() && selection.preset == preset);
}

// Each button shows its own progress, yet either operation removes both handlers, so a reset
// cannot be requested while a save is running. The flags are kept for the Enter handler, which
// does not look at the buttons.
void AppIdentitySection::setNameBusy(bool saving, bool resetting) {
    m_savingName = saving;
    m_resettingName = resetting;
    const bool either = saving || resetting;
    m_saveName->setLoading(saving);
    m_resetName->setLoading(resetting);
    m_saveName->setOnPressed(either ? std::function<void()>()
                                    : [this] { Q_EMIT saveNameRequested(); });
    m_resetName->setOnPressed(either ? std::function<void()>()
                                     : [this] { Q_EMIT resetNameRequested(); });
}

// One flag covers choosing, resetting and picking a card, so both buttons show loading whichever
// was used. The cards report through their clicked signal rather than a replaceable handler, hence
// they are disabled instead.
void AppIdentitySection::setIconBusy(bool busy) {
    for (auto& [preset, card] : m_cards) card->setEnabled(!busy);
    m_chooseImage->setLoading(busy);
    m_resetIcon->setLoading(busy);
    m_chooseImage->setOnPressed(busy ? std::function<void()>()
                                     : [this] { Q_EMIT chooseImageRequested(); });
    m_resetIcon->setOnPressed(busy ? std::function<void()>()
                                   : [this] { Q_EMIT resetIconRequested(); });
}

}  // namespace velmora
