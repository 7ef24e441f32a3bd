/*
 * Builds the settings page as a scrolling column of cards inside the diary shell and keeps it in
 * step with the controllers in the container. Values flow one way: a controller changes, its
 * observer calls the matching refresh method, and that method writes state and busy flags into the
 * widgets. Most user actions go the other way through runChange and completeChange, which mark the
 * kind of change as busy, await the controller and show a success or error message. The cards have
 * to exist before observing starts and before retranslate runs, since the refresh methods use
 * their widgets unchecked. Without a container the page still shows, with default values and
 * without effect.
 */
#include "ui/pages/settings_page.h"

#include "kit/activity_spinner.h"
#include "core/container/app_container.h"
#include "core/container/async_value.h"
#include "core/container/guarded_task.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"
#include "core/identity/app_display_name_controller.h"
#include "core/identity/app_icon_providers.h"
#include "core/platform/platform_services.h"
#include "core/settings/settings_providers.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"
#include "kit/toggle_switch.h"
#include "ui/pages/ai_settings_form.h"
#include "ui/pages/app_identity_section.h"
#include "ui/pages/mood_dialog.h"
#include "ui/pages/passcode_dialog.h"
#include "ui/pages/route_pages.h"
#include "ui/pages/settings_cards.h"
#include "ui/widgets/diary_shell.h"
#include "ui/widgets/widget_strings.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr int kMaxColumnWidth = 980;

// Each preset is listed and there is no default case, so a compiler that checks enum switches can
// point out a preset added without a glyph. The final return answers for values outside the enum.
AppGlyph themeGlyph(DiaryThemePreset preset) {
    switch (preset) {
        case DiaryThemePreset::daylight:
            return AppGlyph::sun;
        case DiaryThemePreset::girlPink:
            return AppGlyph::heartOutline;
        case DiaryThemePreset::barbieShockPink:
            return AppGlyph::sparkles;
        case DiaryThemePreset::kidPink:
            return AppGlyph::toy;
        case DiaryThemePreset::happyBoy:
            return AppGlyph::basketball;
        case DiaryThemePreset::night:
            return AppGlyph::moon;
        case DiaryThemePreset::cyberpunk:
            return AppGlyph::bolt;
        case DiaryThemePreset::hacker:
            return AppGlyph::memoryChip;
        case DiaryThemePreset::spaceLines:
            return AppGlyph::rocket;
    }
    return AppGlyph::none;
}

// A mood of the library: emoji, name, whether it is built in, and its edit
// button.
class MoodTile : public QWidget {
public:
    // Fills the tile once from the mood and the strings given; nothing updates it later.
    // SettingsPage::refreshMoods replaces the tiles when the moods or the language change.
    MoodTile(const DiaryMood& mood, const AppStrings& s, std::function<void()> edit,
             QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("settings-mood-") + mood.id);
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(14, 12, 8, 12);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(8);
        auto* emoji = new QLabel(mood.emoji, this);
        // The emoji is the user's own text for custom moods, so it is never read as markup.
        emoji->setTextFormat(Qt::PlainText);
        QFont font = emoji->font();
        font.setPixelSize(24);
        emoji->setFont(font);
        grid->addWidget(emoji, 0, 0, Qt::AlignVCenter);
        auto* name = new SettingsLabel(SettingsTextRole::label, this);
        name->setObjectName(QStringLiteral("settings-mood-label"));
        name->setText(s.moodLabel(mood));
        name->setMaxLines(2);
        grid->addWidget(name, 0, 1, Qt::AlignVCenter);
        auto* button = new ActionButton(QString(), this);
        button->setObjectName(QStringLiteral("settings-mood-edit-") + mood.id);
        button->setVariant(ActionButtonVariant::plain);
        button->setGlyph(AppGlyph::pencil);
        button->setMinHeight(36);
        button->setPadding(QMargins(8, 8, 8, 8));
        button->setToolTip(s.editMood());
        // The tile does not know how editing works; it just runs the callback, which refreshMoods
        // binds to this mood.
        button->setOnPressed(std::move(edit));
        grid->addWidget(button, 0, 2, Qt::AlignTop);
        auto* chip = new StatusChip(this);
        chip->setText(mood.isDefault ? s.defaultMoodBadge() : s.customMoodBadge());
        // The chip spans all three columns of the second row, so a long badge text does not widen
        // the emoji column.
        grid->addWidget(chip, 1, 0, 1, 3, Qt::AlignLeft);
        // Spare width goes to the name column, which keeps the edit button at the right edge.
        grid->setColumnStretch(1, 1);
        repaintOnThemeChange(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // The name wraps, so a narrow tile can need more height; the grid works it out for the width
    // given.
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& t = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(withAlpha(t.scheme.surface, 0.58));
        p.setPen(QPen(withAlpha(t.scheme.outlineVariant, 0.34), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    }
};

// The centred column of cards, at most 980 wide.
class SettingsColumn : public QWidget {
public:
    // The inner widget holds the cards and carries the only stretch factor, so it takes the full
    // width until it reaches its maximum. In a row 1400 wide it stops at 980 and leaves 420 to the
    // stretches at its sides.
    explicit SettingsColumn(QWidget* parent = nullptr) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        m_inner = new QWidget(this);
        m_inner->setMaximumWidth(kMaxColumnWidth);
        m_column = new QVBoxLayout(m_inner);
        m_column->setContentsMargins(0, 0, 0, 8);
        m_column->setSpacing(18);
        row->addStretch(0);
        row->addWidget(m_inner, 1);
        row->addStretch(0);
    }
    QVBoxLayout* column() const { return m_column; }

private:
    QWidget* m_inner;
    QVBoxLayout* m_column;
};

}  // namespace

// Goes through three steps whose order matters: build the cards, observe the controllers, then
// call retranslate to fill in texts and values. An observer may lead to a refresh, which touches
// widgets made in the first step.
SettingsPage::SettingsPage(const PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("settings-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new DiaryShell(context, this);
    layout->addWidget(m_shell);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settings-scroll"));
    // The column follows the width of the viewport, so cards wrap instead of scrolling sideways;
    // the horizontal bar is off for the same reason.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Frame, viewport and column are kept from painting a background, so that of the shell shows
    // between the cards.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* columnHost = new SettingsColumn;
    columnHost->setAutoFillBackground(false);
    QVBoxLayout* column = columnHost->column();
    column->addWidget(buildThemeCard());
    column->addWidget(buildLanguageCard());
    column->addWidget(buildListCard());
    column->addWidget(buildPasscodeCard());
    column->addWidget(buildIdentityCard());
    column->addWidget(buildAiCard());
    column->addWidget(buildMoodCard());
    column->addWidget(buildMigrationCard());
    column->addStretch(1);
    scroll->setWidget(columnHost);
    m_shell->setBody(scroll);

    // Several controllers share a refresh method: name and icon both lead to refreshIdentity, the
    // AI configuration and its three switches to refreshAi. Those methods read all their
    // controllers each time, so it does not matter which one changed.
    if (AppContainer* c = m_context.container) {
        c->observe(appThemeControllerProvider, this, [this] { refreshTheme(); });
        c->observe(appLanguageProvider, this, [this] { refreshLanguage(); });
        c->observe(diaryListVisualMediaVisibilityControllerProvider, this,
                   [this] { refreshList(); });
        c->observe(passwordSettingsControllerProvider, this, [this] { refreshPasscode(); });
        c->observe(appDisplayNameControllerProvider, this, [this] { refreshIdentity(); });
        c->observe(appIconControllerProvider, this, [this] { refreshIdentity(); });
        c->observe(diaryAiConfigControllerProvider, this, [this] { refreshAi(); });
        c->observe(diaryAiVisibilityControllerProvider, this, [this] { refreshAi(); });
        c->observe(emotionalCompanionVisibilityControllerProvider, this, [this] { refreshAi(); });
        c->observe(problemSuggestionVisibilityControllerProvider, this, [this] { refreshAi(); });
        c->observe(moodLibraryControllerProvider, this, [this] { refreshMoods(); });
    }
    retranslate();
}

void SettingsPage::changeEvent(QEvent* event) {
    // Qt sends this event when a translator is installed or removed; all texts are then fetched
    // again, since the widgets hold copies of them.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- building

QWidget* SettingsPage::buildThemeCard() {
    m_themeCard = new SettingsSectionCard(AppGlyph::palette, false);
    m_themeCard->setObjectName(QStringLiteral("settings-theme-section"));
    auto* pills = new WrapRow(m_themeCard, 12);
    for (DiaryThemePreset preset : allDiaryThemePresets) {
        auto* pill = new Pill;
        pill->setObjectName(QStringLiteral("settings-theme-") + toName(preset));
        pill->setGlyph(themeGlyph(preset));
        pill->setOnPressed([this, preset] { setTheme(preset); });
        // The map lets retranslate and refreshTheme reach each pill by its preset. The press
        // handler captures the preset by value, as the loop variable is gone by the time of a
        // press.
        m_themePills[preset] = pill;
        pills->add(pill);
    }
    m_themeCard->contentLayout()->addWidget(pills);
    return m_themeCard;
}

QWidget* SettingsPage::buildLanguageCard() {
    m_languageCard = new SettingsSectionCard(AppGlyph::globe, false);
    m_languageCard->setObjectName(QStringLiteral("settings-language-section"));
    auto* pills = new WrapRow(m_languageCard, 12);
    // The order of this list is the order of the pills on the page.
    for (AppLanguage language : {AppLanguage::system, AppLanguage::english, AppLanguage::chinese}) {
        auto* pill = new Pill;
        pill->setObjectName(QStringLiteral("settings-language-") + toName(language));
        pill->setOnPressed([this, language] { setLanguage(language); });
        m_languagePills[language] = pill;
        pills->add(pill);
    }
    m_languageCard->contentLayout()->addWidget(pills);
    return m_languageCard;
}

QWidget* SettingsPage::buildListCard() {
    m_listCard = new SettingsSectionCard(AppGlyph::list, false);
    m_listCard->setObjectName(QStringLiteral("settings-list-section"));
    m_listRow = new SettingsToggleRow(m_listCard);
    m_listRow->setObjectName(QStringLiteral("settings-list-media-row"));
    connect(m_listRow, &SettingsToggleRow::toggleRequested, this, [this](bool on) {
        // A request made while the last one is still being saved is dropped. The row is also
        // disabled then through refreshList, and runChange checks the flag once more.
        if (isBusy(SettingsChange::listSwitch) || !m_context.container) return;
        auto controller =
            m_context.container->read(diaryListVisualMediaVisibilityControllerProvider);
        runChange(
            SettingsChange::listSwitch, [controller, on] { return controller->setEnabled(on); },
            [](const AppStrings& s) { return s.diaryListShowVisualMediaUpdated(); },
            [](const AppStrings& s, const QString& e) {
                return s.diaryListShowVisualMediaUpdateFailed(e);
            });
    });
    m_listCard->contentLayout()->addWidget(m_listRow);
    return m_listCard;
}

// Lays out a spinner, a load error and the body with the buttons one below the other;
// refreshPasscode shows exactly one of the three. The buttons get their press handlers there too,
// because these depend on whether a change is running.
QWidget* SettingsPage::buildPasscodeCard() {
    m_passcodeCard = new SettingsSectionCard(AppGlyph::lock, true);
    m_passcodeCard->setObjectName(QStringLiteral("settings-passcode-section"));
    QVBoxLayout* content = m_passcodeCard->contentLayout();
    m_passcodeSpinner = new ActivitySpinner(32, m_passcodeCard->content());
    content->addWidget(m_passcodeSpinner, 0, Qt::AlignLeft);
    m_passcodeError = new SettingsLabel(SettingsTextRole::error, m_passcodeCard->content());
    m_passcodeError->setObjectName(QStringLiteral("settings-passcode-load-error"));
    content->addWidget(m_passcodeError);
    m_passcodeBody = new QWidget(m_passcodeCard->content());
    auto* body = new QVBoxLayout(m_passcodeBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    m_passcodeHint = new SettingsLabel(SettingsTextRole::body, m_passcodeBody);
    body->addWidget(m_passcodeHint);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_passcodeSet = new ActionButton(QString(), m_passcodeBody);
    m_passcodeSet->setObjectName(QStringLiteral("settings-passcode-set"));
    m_passcodeOff = new ActionButton(QString(), m_passcodeBody);
    m_passcodeOff->setObjectName(QStringLiteral("settings-passcode-off"));
    m_passcodeOff->setVariant(ActionButtonVariant::outline);
    buttons->addWidget(m_passcodeSet);
    buttons->addWidget(m_passcodeOff);
    buttons->addStretch(1);
    body->addLayout(buttons);
    content->addWidget(m_passcodeBody);
    return m_passcodeCard;
}

QWidget* SettingsPage::buildIdentityCard() {
    m_identityCard = new SettingsSectionCard(AppGlyph::badge, true);
    m_identityCard->setObjectName(QStringLiteral("settings-identity-section"));
    // The section keeps no link to the controllers: it emits requests, and the page carries them
    // out and hands results back in refreshIdentity.
    m_identity = new AppIdentitySection(m_identityCard->content());
    m_identityCard->contentLayout()->addWidget(m_identity);
    connect(m_identity, &AppIdentitySection::saveNameRequested, this, &SettingsPage::saveAppName);
    connect(m_identity, &AppIdentitySection::resetNameRequested, this, &SettingsPage::resetAppName);
    connect(m_identity, &AppIdentitySection::presetRequested, this, &SettingsPage::setIconPreset);
    connect(m_identity, &AppIdentitySection::chooseImageRequested, this, [this] {
        if (isBusy(SettingsChange::icon)) return;
        // The icon counts as busy from the moment the picker opens, not just while the picture is
        // saved, so no preset or reset can start in between. chooseIconPicture clears the flag on
        // its normal ways out, and the handler below does so when an exception escapes it.
        setBusy(SettingsChange::icon, true);
        launchGuarded(this, chooseIconPicture(),
                      [this](std::exception_ptr) { setBusy(SettingsChange::icon, false); });
    });
    connect(m_identity, &AppIdentitySection::resetIconRequested, this, &SettingsPage::resetIcon);
    return m_identityCard;
}

QWidget* SettingsPage::buildAiCard() {
    m_aiCard = new SettingsSectionCard(AppGlyph::sparkles, true);
    m_aiCard->setObjectName(QStringLiteral("settings-ai-section"));
    // The position in this array is the index used throughout: 0 for visibility, 1 for the
    // companion, 2 for suggestions. setAiSwitch, retranslate and refreshAi rely on the same order,
    // so a new or moved row has to be changed in all of them.
    static const char* const keys[] = {"settings-ai-visibility-row", "settings-ai-companion-row",
                                       "settings-ai-suggestion-row"};
    for (int i = 0; i < 3; ++i) {
        auto* row = new SettingsToggleRow(m_aiCard->content());
        row->setObjectName(QString::fromLatin1(keys[i]));
        connect(row, &SettingsToggleRow::toggleRequested, this,
                [this, i](bool on) { setAiSwitch(i, on); });
        m_aiRows[i] = row;
        m_aiCard->contentLayout()->addWidget(row);
    }
    m_aiForm = new AiSettingsForm(m_aiCard->content());
    connect(m_aiForm, &AiSettingsForm::saveRequested, this, &SettingsPage::saveAi);
    connect(m_aiForm, &AiSettingsForm::resetRequested, this, &SettingsPage::resetAi);
    m_aiCard->contentLayout()->addWidget(m_aiForm);
    return m_aiCard;
}

QWidget* SettingsPage::buildMoodCard() {
    m_moodCard = new SettingsSectionCard(AppGlyph::smiley, true);
    m_moodCard->setObjectName(QStringLiteral("settings-mood-section"));
    QVBoxLayout* content = m_moodCard->contentLayout();
    m_moodSpinner = new ActivitySpinner(32, m_moodCard->content());
    content->addWidget(m_moodSpinner, 0, Qt::AlignLeft);
    m_moodError = new SettingsLabel(SettingsTextRole::error, m_moodCard->content());
    m_moodError->setObjectName(QStringLiteral("settings-mood-load-error"));
    content->addWidget(m_moodError);
    m_moodBody = new QWidget(m_moodCard->content());
    auto* body = new QVBoxLayout(m_moodBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_addMood = new ActionButton(QString(), m_moodBody);
    m_addMood->setObjectName(QStringLiteral("settings-mood-add"));
    m_addMood->setVariant(ActionButtonVariant::tinted);
    m_addMood->setGlyph(AppGlyph::plus);
    // An empty optional asks editMood for a new mood; the tiles pass an existing one.
    m_addMood->setOnPressed([this] { launchGuarded(this, editMood(std::nullopt)); });
    m_restoreMoods = new ActionButton(QString(), m_moodBody);
    m_restoreMoods->setObjectName(QStringLiteral("settings-mood-restore"));
    m_restoreMoods->setVariant(ActionButtonVariant::outline);
    m_restoreMoods->setGlyph(AppGlyph::restart);
    // This handler lasts until the first refreshMoods, which sets it again, or an empty one while
    // a restore is running.
    m_restoreMoods->setOnPressed([this] { launchGuarded(this, restoreDefaultMoods()); });
    buttons->addWidget(m_addMood);
    buttons->addWidget(m_restoreMoods);
    buttons->addStretch(1);
    body->addLayout(buttons);
    m_moodEmpty = new SettingsLabel(SettingsTextRole::body, m_moodBody);
    m_moodEmpty->setObjectName(QStringLiteral("settings-mood-empty"));
    body->addWidget(m_moodEmpty);
    m_moodTiles = new WrapRow(m_moodBody, 12);
    m_moodTiles->setTileWidth(160, 280);
    body->addWidget(m_moodTiles);
    content->addWidget(m_moodBody);
    return m_moodCard;
}

QWidget* SettingsPage::buildMigrationCard() {
    m_migrationCard = new SettingsSectionCard(AppGlyph::importExport, true);
    m_migrationCard->setObjectName(QStringLiteral("settings-migration-section"));
    m_openMigration = new ActionButton(QString(), m_migrationCard->content());
    m_openMigration->setObjectName(QStringLiteral("settings-open-migration"));
    m_openMigration->setVariant(ActionButtonVariant::outline);
    m_openMigration->setGlyph(AppGlyph::openInNew);
    m_openMigration->setOnPressed([this] {
        if (!m_context.router) return;
        QPointer<AppRouter> router = m_context.router;
        // The coroutine lambda captures nothing and takes the router as a parameter, because
        // parameters are copied into the coroutine's frame while captures live in the lambda
        // object, which is gone after this statement. The QPointer becomes null if the router is
        // destroyed, and that is checked before the push.
        launchGuarded(this, [](QPointer<AppRouter> r) -> QCoro::Task<void> {
            if (!r) co_return;
            auto pushed = r->push(QStringLiteral("/migration"));
            co_await std::move(pushed);
        }(router));
    });
    m_migrationCard->contentLayout()->addWidget(m_openMigration, 0, Qt::AlignLeft);
    return m_migrationCard;
}

// ---------------------------------------------------------------- texts and values

void SettingsPage::retranslate() {
    // Fetches the strings once and writes them into the widgets, then refreshes every card. The
    // refreshes are needed because some texts depend on both language and state, such as the
    // passcode button, the summaries and the mood names. The constructor uses the same path for
    // the first fill.
    const AppStrings s = stringsOf(this);
    m_shell->setTitle(s.settingsTitle());
    m_themeCard->setTitle(s.theme());
    m_themeCard->setHint(s.themeSettingsHint());
    for (auto& [preset, pill] : m_themePills) pill->setLabel(s.titleForTheme(preset));
    m_languageCard->setTitle(s.language());
    m_languageCard->setHint(s.languageSettingsHint());
    for (auto& [language, pill] : m_languagePills) pill->setLabel(s.titleForLanguage(language));
    m_listCard->setTitle(s.diaryListSettingsTitle());
    m_listCard->setHint(s.diaryListSettingsHint());
    // The on and off texts have to be in place before refreshList; its setOn picks the chip's text
    // from them.
    m_listRow->setTexts(s.diaryListShowVisualMediaLabel(), s.diaryListShowVisualMediaHint(),
                        s.enabledLabel(), s.disabledLabel());
    m_passcodeCard->setTitle(s.passwordSettingsTitle());
    m_passcodeCard->setHint(s.passwordSettingsHint());
    m_passcodeHint->setText(s.passwordSettingsHint());
    m_passcodeOff->setLabel(s.disablePasscode());
    m_identityCard->setTitle(s.appIdentityTitle());
    m_identityCard->setHint(s.appIdentityHint());
    m_identity->retranslate(s);
    m_aiCard->setTitle(s.diaryAiSettingsTitle());
    m_aiCard->setHint(s.diaryAiSettingsHint());
    m_aiRows[0]->setTexts(s.diaryAiVisibilityLabel(), s.diaryAiVisibilityHint(), s.enabledLabel(),
                          s.disabledLabel());
    m_aiRows[1]->setTexts(s.emotionalCompanionLabel(), s.emotionalCompanionHint(), s.enabledLabel(),
                          s.disabledLabel());
    m_aiRows[2]->setTexts(s.problemSuggestionLabel(), s.problemSuggestionHint(), s.enabledLabel(),
                          s.disabledLabel());
    m_aiForm->retranslate(s);
    m_moodCard->setTitle(s.moodLibraryTitle());
    m_moodCard->setHint(s.moodLibraryHint());
    m_addMood->setLabel(s.addMood());
    m_restoreMoods->setLabel(s.restoreDefaultMoods());
    m_moodEmpty->setText(s.moodLibraryEmpty());
    m_migrationCard->setTitle(s.migrationTitle());
    m_migrationCard->setHint(s.migrationHint());
    // This card has no controller and no refresh method, so its summary is set here along with the
    // other texts.
    m_migrationCard->setSummary(s.currentDataLocation());
    m_openMigration->setLabel(s.openMigrationPage());
    refreshTheme();
    refreshLanguage();
    refreshList();
    refreshPasscode();
    refreshIdentity();
    refreshAi();
    refreshMoods();
}

// Marks the pill of the theme in effect and disables all of them while a theme change is being
// saved. Selection comes from the controller's state and not from the press, so a failed change
// leaves the stored theme marked. Without a container daylight is shown as selected.
void SettingsPage::refreshTheme() {
    DiaryThemePreset current = DiaryThemePreset::daylight;
    if (m_context.container)
        current =
            resolveThemePreset(m_context.container->read(appThemeControllerProvider)->state());
    for (auto& [preset, pill] : m_themePills) {
        pill->setSelected(preset == current);
        pill->setEnabled(!isBusy(SettingsChange::theme));
    }
}

void SettingsPage::refreshLanguage() {
    // Follows the same pattern as refreshTheme; with no container the system language counts as
    // chosen.
    AppLanguage current = AppLanguage::system;
    if (m_context.container)
        current = resolveAppLanguage(m_context.container->read(appLanguageProvider)->state());
    for (auto& [language, pill] : m_languagePills) {
        pill->setSelected(language == current);
        pill->setEnabled(!isBusy(SettingsChange::language));
    }
}

void SettingsPage::refreshList() {
    bool on = true;
    if (m_context.container) {
        const auto& state =
            m_context.container->read(diaryListVisualMediaVisibilityControllerProvider)->state();
        // Until the setting has loaded, or if it holds no value after an error, the switch shows
        // on.
        on = state.hasValue() ? state.value() : true;
    }
    m_listRow->setOn(on);
    m_listRow->setBusy(isBusy(SettingsChange::listSwitch));
}

// Turns the controller's state into one of three views: spinner while loading, error text after a
// failure, otherwise the buttons. Without a container loading stays true, so the spinner is what
// shows.
void SettingsPage::refreshPasscode() {
    const AppStrings s = stringsOf(this);
    bool loading = true;
    QString failure;
    bool has = false;
    if (m_context.container) {
        const auto& state = m_context.container->read(passwordSettingsControllerProvider)->state();
        loading = state.isLoading();
        if (state.hasError()) failure = state.errorMessage();
        // A password counts as set only when a value is present, so while the state has none the
        // card reads as having no passcode.
        has = state.hasValue() && state.value().hasPassword();
    }
    m_passcodeCard->setSummary(s.passwordStatus(has));
    m_passcodeSpinner->setVisible(loading);
    // Failure is tested with isNull and not isEmpty: a null string means no error, so an error
    // whose message is empty but not null still leads to the error view.
    m_passcodeError->setVisible(!loading && !failure.isNull());
    m_passcodeError->setText(failure.isNull() ? QString()
                                              : s.passwordInitializationFailed(failure));
    m_passcodeBody->setVisible(!loading && failure.isNull());
    // One button serves both cases: with a passcode stored it offers to change it, without one to
    // set it.
    m_passcodeSet->setLabel(has ? s.changePasscodeAction() : s.setPasscodeAction());
    m_passcodeSet->setGlyph(has ? AppGlyph::pencil : AppGlyph::lock);
    const bool off = isBusy(SettingsChange::passcodeOff);
    // While the passcode is being turned off both buttons get an empty handler, so a press can
    // neither open the dialog nor start a second removal. The next refresh after the change puts
    // the real handlers back.
    m_passcodeSet->setOnPressed(off ? std::function<void()>()
                                    : [this] { launchGuarded(this, openPasscodeDialog()); });
    // There is nothing to turn off unless a passcode is stored.
    m_passcodeOff->setVisible(has);
    m_passcodeOff->setLoading(off);
    m_passcodeOff->setOnPressed(off ? std::function<void()>()
                                    : [this] { launchGuarded(this, turnPasscodeOff()); });
}

void SettingsPage::refreshIdentity() {
    const AppStrings s = stringsOf(this);
    if (!m_context.container) return;
    const auto& nameState = m_context.container->read(appDisplayNameControllerProvider)->state();
    m_identityCard->setSummary(resolveAppDisplayName(nameState, s));
    // The field is filled once, as soon as the stored name is known. Later refreshes, caused by a
    // busy flag, an icon change or a new language, must not overwrite what the user is typing.
    // Waiting for hasValue keeps a fallback name shown during loading from using up that one fill.
    if (!m_nameFilled && nameState.hasValue()) {
        m_nameFilled = true;
        m_identity->nameField()->setText(resolveAppDisplayName(nameState, s));
        // Puts the cursor behind the last character without selecting the text.
        m_identity->nameField()->end(false);
    }
    m_identity->setSelection(
        resolveAppIconSelection(m_context.container->read(appIconControllerProvider)->state()));
    // Saving and resetting have separate flags, so the section can tell which of the two is
    // running.
    m_identity->setNameBusy(isBusy(SettingsChange::appNameSave),
                            isBusy(SettingsChange::appNameReset));
    m_identity->setIconBusy(isBusy(SettingsChange::icon));
}

// Updates the three switches, the summary and the busy state of the form together, because the
// summary combines the first switch with the configuration.
void SettingsPage::refreshAi() {
    if (!m_context.container) return;
    const AppStrings s = stringsOf(this);
    AppContainer& c = *m_context.container;
    auto switchValue = [](const AsyncValue<bool>& state) {
        // A switch whose state has no value yet is shown as on, the same default refreshList uses.
        return state.hasValue() ? state.value() : true;
    };
    const bool values[] = {
        switchValue(c.read(diaryAiVisibilityControllerProvider)->state()),
        switchValue(c.read(emotionalCompanionVisibilityControllerProvider)->state()),
        switchValue(c.read(problemSuggestionVisibilityControllerProvider)->state()),
    };
    // Runs parallel to values and m_aiRows; entry i of each belongs to the same switch.
    const SettingsChange kinds[] = {SettingsChange::aiVisibility,
                                    SettingsChange::emotionalCompanion,
                                    SettingsChange::problemSuggestion};
    for (int i = 0; i < 3; ++i) {
        m_aiRows[i]->setOn(values[i]);
        m_aiRows[i]->setBusy(isBusy(kinds[i]));
    }
    const auto& configState = c.read(diaryAiConfigControllerProvider)->state();
    const DiaryAiProviderConfig config = resolveDiaryAiConfig(configState);
    // Joins visibility, provider and model, for example "label: on · provider · model". values[0]
    // is the visibility switch.
    m_aiCard->setSummary(s.diaryAiVisibilityLabel() + QStringLiteral(": ") +
                         (values[0] ? s.enabledLabel() : s.disabledLabel()) +
                         QStringLiteral(" · ") + displayLabel(config.preset()) +
                         QStringLiteral(" · ") + config.normalizedModel());
    // As with the name field, the form is filled once from the stored configuration, so a later
    // refresh keeps unsaved input. After a save or reset, saveAi and resetAi fill it explicitly.
    if (!m_aiFilled && configState.hasValue()) {
        m_aiFilled = true;
        m_aiForm->fillFrom(configState.value());
    }
    m_aiForm->setBusy(isBusy(SettingsChange::aiSave), isBusy(SettingsChange::aiReset));
}

// Chooses between spinner, error and body as refreshPasscode does, then rebuilds the tiles from
// the current list. It runs for each state change, language change and start or end of a restore.
void SettingsPage::refreshMoods() {
    const AppStrings s = stringsOf(this);
    bool loading = true;
    QString failure;
    QList<DiaryMood> moods;
    if (m_context.container) {
        const auto& state = m_context.container->read(moodLibraryControllerProvider)->state();
        loading = state.isLoading();
        if (state.hasError()) failure = state.errorMessage();
        if (state.hasValue()) moods = state.value();
    }
    m_moodSpinner->setVisible(loading);
    m_moodError->setVisible(!loading && !failure.isNull());
    m_moodError->setText(failure.isNull() ? QString() : s.failedToLoadMoods(failure));
    m_moodBody->setVisible(!loading && failure.isNull());
    const bool restoring = isBusy(SettingsChange::moodsReset);
    m_restoreMoods->setLoading(restoring);
    // An empty handler during a restore keeps a second press from opening another confirmation.
    m_restoreMoods->setOnPressed(restoring ? std::function<void()>() : [this] {
        launchGuarded(this, restoreDefaultMoods());
    });
    // During loading the list may be empty too, but then the whole body is hidden, so the note
    // about an empty library does not show.
    m_moodEmpty->setVisible(moods.isEmpty());
    // Tiles are dropped and made anew instead of compared, so names, badges and order match the
    // list. No state may be kept in a tile, as it is lost here.
    m_moodTiles->clear();
    for (const DiaryMood& mood : moods) {
        // The edit callback captures the mood by value, because the list it comes from is local
        // and ends with this method.
        m_moodTiles->add(new MoodTile(
            mood, s, [this, mood] { launchGuarded(this, editMood(mood)); }, m_moodTiles));
    }
}

// ---------------------------------------------------------------- the change pattern

void SettingsPage::setBusy(SettingsChange kind, bool busy) {
    // The flag is stored before the refresh, since the refresh methods ask isBusy to disable
    // controls or show progress. The enum value is the index into m_busy, so m_busy needs room for
    // each kind of change.
    m_busy[int(kind)] = busy;
    // Each kind leads to the card it belongs to; a new kind needs a case here, or its controls
    // will not show the busy state.
    switch (kind) {
        case SettingsChange::theme:
            refreshTheme();
            break;
        case SettingsChange::language:
            refreshLanguage();
            break;
        case SettingsChange::listSwitch:
            refreshList();
            break;
        case SettingsChange::aiVisibility:
        case SettingsChange::emotionalCompanion:
        case SettingsChange::problemSuggestion:
        case SettingsChange::aiSave:
        case SettingsChange::aiReset:
            refreshAi();
            break;
        case SettingsChange::appNameSave:
        case SettingsChange::appNameReset:
        case SettingsChange::icon:
            refreshIdentity();
            break;
        case SettingsChange::passcodeOff:
            refreshPasscode();
            break;
        case SettingsChange::moodsReset:
            refreshMoods();
            break;
    }
}

// Starts a change unless the same kind is already running, in which case the request is dropped
// without a message. Different kinds can run side by side; pairs that must not overlap, such as
// saving and resetting the name, are checked by their callers.
void SettingsPage::runChange(SettingsChange kind, std::function<QCoro::Task<void>()> call,
                             SuccessText success, FailureText failure,
                             std::function<void()> afterSuccess) {
    if (isBusy(kind) || !m_context.container) return;
    // Set before the launch, so a second press that arrives while the first change is waiting
    // finds the flag and is refused.
    setBusy(kind, true);
    // completeChange deals with errors of the call itself. The handler passed here is for an
    // exception that escapes it, so the controls do not stay busy.
    launchGuarded(this,
                  completeChange(kind, std::move(call), std::move(success), std::move(failure),
                                 std::move(afterSuccess)),
                  [this, kind](std::exception_ptr) { setBusy(kind, false); });
}

// Awaits the change and reports the outcome. It expects the busy flag to be set already and clears
// it itself, which is why chooseIconPicture can use it directly while runChange would turn it
// away. The function objects are parameters by value, so they and their captures live in the
// coroutine's frame until the change is over.
QCoro::Task<void> SettingsPage::completeChange(SettingsChange kind,
                                               std::function<QCoro::Task<void>()> call,
                                               SuccessText success, FailureText failure,
                                               std::function<void()> afterSuccess) {
    QPointer<SettingsPage> self(this);
    std::exception_ptr error;
    try {
        auto task = call();
        co_await std::move(task);
    } catch (...) {
        // The error is kept and handled after the catch, so success and failure share the check
        // for the page and the reset of the flag.
        error = std::current_exception();
    }
    // The user may have left the page during the wait. The controller's work is done either way,
    // but no member may be touched once the page is gone.
    if (!self) co_return;
    setBusy(kind, false);
    // Fetched after the wait, so the message uses the language in effect now and not the one from
    // when the change began.
    const AppStrings s = stringsOf(this);
    if (error) {
        showMessage(failure(s, errorText(error)), true);
        co_return;
    }
    // Runs after setBusy has refreshed the card and only on success, so a failed save or reset
    // leaves the user's input in its field.
    if (afterSuccess) afterSuccess();
    showMessage(success(s), false);
}

void SettingsPage::showMessage(const QString& message, bool failed) {
    showAppSnackBar(this, message, failed ? AppSnackBarTone::error : AppSnackBarTone::success);
}

// ---------------------------------------------------------------- single changes

void SettingsPage::setTheme(DiaryThemePreset preset) {
    // The container is checked before it is read; runChange checks it as well, but by then the
    // controller would already have been fetched.
    if (!m_context.container) return;
    // The lambdas capture the controller and the preset by value, as they run after this method
    // has returned. Setter methods below follow the same shape: fetch the controller, then give
    // runChange the kind, the call and two texts.
    auto controller = m_context.container->read(appThemeControllerProvider);
    runChange(
        SettingsChange::theme, [controller, preset] { return controller->setTheme(preset); },
        [](const AppStrings& s) { return s.themeUpdated(); },
        [](const AppStrings& s, const QString& e) { return s.themeUpdateFailed(e); });
}

void SettingsPage::setLanguage(AppLanguage language) {
    if (!m_context.container) return;
    auto controller = m_context.container->read(appLanguageProvider);
    runChange(
        SettingsChange::language,
        [controller, language] { return controller->setLanguage(language); },
        [](const AppStrings& s) { return s.languageUpdated(); },
        [](const AppStrings& s, const QString& e) { return s.languageUpdateFailed(e); });
}

// Maps a row's index from buildAiCard to its controller, busy kind and messages. Each switch has
// its own kind, so one can be saved while another is still waiting. The default case stands for
// index 2.
void SettingsPage::setAiSwitch(int index, bool on) {
    if (!m_context.container) return;
    AppContainer& c = *m_context.container;
    switch (index) {
        case 0: {
            auto controller = c.read(diaryAiVisibilityControllerProvider);
            runChange(
                SettingsChange::aiVisibility,
                [controller, on] { return controller->setEnabled(on); },
                [](const AppStrings& s) { return s.diaryAiVisibilityUpdated(); },
                [](const AppStrings& s, const QString& e) {
                    return s.diaryAiVisibilityUpdateFailed(e);
                });
            break;
        }
        case 1: {
            auto controller = c.read(emotionalCompanionVisibilityControllerProvider);
            runChange(
                SettingsChange::emotionalCompanion,
                [controller, on] { return controller->setEnabled(on); },
                [](const AppStrings& s) { return s.emotionalCompanionUpdated(); },
                [](const AppStrings& s, const QString& e) {
                    return s.emotionalCompanionUpdateFailed(e);
                });
            break;
        }
        default: {
            auto controller = c.read(problemSuggestionVisibilityControllerProvider);
            runChange(
                SettingsChange::problemSuggestion,
                [controller, on] { return controller->setEnabled(on); },
                [](const AppStrings& s) { return s.problemSuggestionUpdated(); },
                [](const AppStrings& s, const QString& e) {
                    return s.problemSuggestionUpdateFailed(e);
                });
            break;
        }
    }
}

void SettingsPage::saveAppName() {
    // Saving and resetting exclude each other: this checks for a running reset, resetAppName
    // checks for a running save, and runChange stops a repeat of the same kind.
    if (!m_context.container || isBusy(SettingsChange::appNameReset)) return;
    auto controller = m_context.container->read(appDisplayNameControllerProvider);
    // The text is copied now, so typing during the save does not alter what is stored.
    const QString name = m_identity->nameField()->text();
    runChange(
        SettingsChange::appNameSave, [controller, name] { return controller->save(name); },
        [](const AppStrings& s) { return s.appNameUpdated(); },
        [](const AppStrings& s, const QString& e) { return s.appNameUpdateFailed(e); });
}

void SettingsPage::resetAppName() {
    if (!m_context.container || isBusy(SettingsChange::appNameSave)) return;
    auto controller = m_context.container->read(appDisplayNameControllerProvider);
    runChange(
        SettingsChange::appNameReset, [controller] { return controller->reset(); },
        [](const AppStrings& s) { return s.appNameReset(); },
        [](const AppStrings& s, const QString& e) { return s.appNameUpdateFailed(e); },
        [this] {
            // refreshIdentity fills the field just once, so the default name has to be written
            // here. Resolving an empty optional gives the name used when none is stored, in the
            // current language.
            m_identity->nameField()->setText(resolveAppDisplayName(
                AsyncValue<std::optional<QString>>::data(std::nullopt), stringsOf(this)));
        });
}

void SettingsPage::setIconPreset(AppIconPreset preset) {
    if (!m_context.container) return;
    auto controller = m_context.container->read(appIconControllerProvider);
    // Presets, the user's picture and the reset share the icon kind, so a preset pressed while the
    // file picker is open or a picture is being saved is dropped.
    runChange(
        SettingsChange::icon, [controller, preset] { return controller->setPreset(preset); },
        [](const AppStrings& s) { return s.appIconUpdated(); },
        [](const AppStrings& s, const QString& e) { return s.appIconUpdateFailed(e); });
}

// Lets the user pick a picture and stores it as the icon. The caller has to set the icon's busy
// flag first; this method clears it when the user cancels, and completeChange clears it after the
// attempt to save.
QCoro::Task<void> SettingsPage::chooseIconPicture() {
    QPointer<SettingsPage> self(this);
    auto picking = PlatformServices::filePicker().pickFileWithExtensions(
        {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
         QStringLiteral("webp"), QStringLiteral("bmp")});
    const QStringList paths = co_await std::move(picking);
    // The picker can stay open for long, so the page is checked before its members are used again.
    if (!self) co_return;
    // Only the first file counts. An empty list means nothing was chosen, and a blank path is
    // treated the same way, without a message.
    const QString path = paths.isEmpty() ? QString() : paths.first();
    if (path.trimmed().isEmpty() || !m_context.container) {
        setBusy(SettingsChange::icon, false);
        co_return;
    }
    auto controller = m_context.container->read(appIconControllerProvider);
    // completeChange is called directly, because runChange would see the busy flag set for the
    // picker and return without saving.
    auto change = completeChange(
        SettingsChange::icon, [controller, path] { return controller->setCustomImage(path); },
        [](const AppStrings& s) { return s.appIconUpdated(); },
        [](const AppStrings& s, const QString& e) { return s.appIconUpdateFailed(e); }, {});
    co_await std::move(change);
}

void SettingsPage::resetIcon() {
    if (!m_context.container) return;
    auto controller = m_context.container->read(appIconControllerProvider);
    runChange(
        SettingsChange::icon, [controller] { return controller->reset(); },
        [](const AppStrings& s) { return s.appIconReset(); },
        [](const AppStrings& s, const QString& e) { return s.appIconUpdateFailed(e); });
}

void SettingsPage::saveAi() {
    // A save and a reset write the same configuration, so neither starts while the other is
    // running.
    if (!m_context.container || isBusy(SettingsChange::aiReset)) return;
    auto controller = m_context.container->read(diaryAiConfigControllerProvider);
    // Reads the form once; the same copy is saved and, in normalized form, shown again afterwards,
    // so the fields match the normalized values after a success.
    const DiaryAiProviderConfig config = m_aiForm->config();
    runChange(
        SettingsChange::aiSave, [controller, config] { return controller->save(config); },
        [](const AppStrings& s) { return s.diaryAiConfigUpdated(); },
        [](const AppStrings& s, const QString& e) { return s.diaryAiConfigUpdateFailed(e); },
        [this, config] { m_aiForm->fillFrom(config.normalized()); });
}

void SettingsPage::resetAi() {
    if (!m_context.container || isBusy(SettingsChange::aiSave)) return;
    auto controller = m_context.container->read(diaryAiConfigControllerProvider);
    // On success the form is filled with the defaults here, since refreshAi leaves it alone after
    // the first fill.
    runChange(
        SettingsChange::aiReset, [controller] { return controller->reset(); },
        [](const AppStrings& s) { return s.diaryAiConfigReset(); },
        [](const AppStrings& s, const QString& e) { return s.diaryAiConfigUpdateFailed(e); },
        [this] { m_aiForm->fillFrom(defaultDiaryAiConfig()); });
}

// Opens the dialog to set or change the passcode and reports success. The page does not store
// anything here; the dialog gets the container and answers with whether a passcode was stored.
QCoro::Task<void> SettingsPage::openPasscodeDialog() {
    if (!m_context.container) co_return;
    QPointer<SettingsPage> self(this);
    const auto& state = m_context.container->read(passwordSettingsControllerProvider)->state();
    // Decided before the dialog opens: after a first passcode is stored, hasPassword would be true
    // and the message would speak of a change. The state is held by reference, so it is not read
    // again after the wait.
    const bool changeMode = state.hasValue() && state.value().hasPassword();
    auto dialog = showPasscodeDialog(this, m_context.container, changeMode);
    const bool stored = co_await std::move(dialog);
    if (!self || !stored) co_return;
    const AppStrings s = stringsOf(this);
    showMessage(changeMode ? s.passcodeUpdated() : s.passcodeSaved(), false);
}

// Asks for confirmation, then removes the passcode through runChange. The busy flag is set after
// the user confirms, so cancelling leaves nothing to undo.
QCoro::Task<void> SettingsPage::turnPasscodeOff() {
    if (!m_context.container || isBusy(SettingsChange::passcodeOff)) co_return;
    QPointer<SettingsPage> self(this);
    const AppStrings s = stringsOf(this);
    auto asking = showConfirmationDialog(this, s.disablePasscodeTitle(), s.disablePasscodeMessage(),
                                         s.disablePasscode(), s.cancelAction());
    const bool confirmed = co_await std::move(asking);
    // Page and container are checked again, since either may have changed while the question was
    // open.
    if (!self || !confirmed || !m_context.container) co_return;
    AppContainer* container = m_context.container;
    auto controller = container->read(passwordSettingsControllerProvider);
    // The last function runs only after the password has been removed and marks the unlock session
    // as staying unlocked. If the removal fails it is skipped, and the session is left as it was.
    runChange(
        SettingsChange::passcodeOff, [controller] { return controller->disablePassword(); },
        [](const AppStrings& s) { return s.passcodeDisabled(); },
        [](const AppStrings& s, const QString& e) { return s.passcodeSaveFailed(e); },
        [container] { container->read(startupUnlockSessionControllerProvider)->keepUnlocked(); });
}

// Follows turnPasscodeOff: ask, check the page again, then run the change. The new list reaches
// the tiles through the observer of the mood controller, so nothing is refreshed by hand.
QCoro::Task<void> SettingsPage::restoreDefaultMoods() {
    if (!m_context.container || isBusy(SettingsChange::moodsReset)) co_return;
    QPointer<SettingsPage> self(this);
    const AppStrings s = stringsOf(this);
    auto asking =
        showConfirmationDialog(this, s.restoreDefaultMoodsTitle(), s.restoreDefaultMoodsMessage(),
                               s.restoreDefaultMoods(), s.cancelAction());
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed || !m_context.container) co_return;
    auto controller = m_context.container->read(moodLibraryControllerProvider);
    runChange(
        SettingsChange::moodsReset, [controller] { return controller->resetToDefaults(); },
        [](const AppStrings& s) { return s.moodsReset(); },
        [](const AppStrings& s, const QString& e) { return s.moodResetFailed(e); });
}

// Handles both a new mood, when given no mood, and the editing of an existing one. The mood is
// taken by value, so it outlives the tile it came from, which a refresh may replace while the
// dialog is open. It awaits the controller itself instead of using runChange, so no busy flag is
// involved.
QCoro::Task<void> SettingsPage::editMood(std::optional<DiaryMood> mood) {
    if (!m_context.container) co_return;
    QPointer<SettingsPage> self(this);
    auto dialog = showMoodDialog(this, mood);
    const std::optional<DiaryMood> result = co_await std::move(dialog);
    // No result means the dialog was cancelled, which ends here without a message.
    if (!self || !result || !m_context.container) co_return;
    auto controller = m_context.container->read(moodLibraryControllerProvider);
    const bool created = !mood;
    std::exception_ptr error;
    try {
        if (created) {
            // A new mood is described by emoji and label alone, while an edited one is passed
            // whole, so the controller receives the other fields of the result too.
            auto task = controller->createMood(result->emoji, result->label);
            co_await std::move(task);
        } else {
            auto task = controller->saveMood(*result);
            co_await std::move(task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // The save may outlast the page; the mood is then stored or not without a message being shown.
    if (!self) co_return;
    const AppStrings s = stringsOf(this);
    if (error)
        showMessage(s.moodSaveFailed(errorText(error)), true);
    else
        showMessage(created ? s.moodCreated() : s.moodSaved(), false);
}

QWidget* createSettingsPage(const PageContext& context) {
    return new SettingsPage(context);
}

}  // namespace velmora
