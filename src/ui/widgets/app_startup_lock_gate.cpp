/*
 * Hides the app's pages behind a loading, error or passcode view until the password settings and
 * the unlock session let them show. The gate observes both states, reduces them to a key and swaps
 * its overlay when the key changes; an empty key shows the pages. The passcode screen does not
 * open the gate itself: it asks the session to unlock, and the gate reacts to the session's state.
 * Unlocking is asynchronous and may outlast the screen, so its continuations check that the screen
 * still exists.
 */
#include "ui/widgets/app_startup_lock_gate.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/localization/app_strings.h"
#include "core/settings/password_settings.h"
#include "core/settings/settings_providers.h"
#include "kit/action_button.h"
#include "kit/app_glyphs.h"
#include "kit/overlay_host.h"
#include "kit/theme_hub.h"
#include "kit/titled_card.h"
#include "ui/widgets/widget_strings.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {
namespace {

// A plain page with a centred activity indicator.
class LockLoadingView : public QWidget {
public:
    explicit LockLoadingView(QWidget* parent = nullptr) : QWidget(parent) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        // One step every 80 ms; the timer is a child of the view and ends with it.
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& t = ThemeHub::current();
        QPainter p(this);
        p.fillRect(rect(), t.pageBackground);
        paintActivityIndicator(p, QRectF(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28),
                               t.mutedText(), m_step);
    }

private:
    int m_step = 0;
};

// A plain page with the message centred.
class LockErrorView : public QWidget {
public:
    LockErrorView(const QString& message, QWidget* parent = nullptr) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(message, this);
        label->setObjectName(QStringLiteral("lock-error-message"));
        // Error details may contain characters that look like markup, and plain text shows them
        // literally.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ThemeHub::current().pageBackground);
    }
};

}  // namespace

AppStartupLockGate::AppStartupLockGate(AppContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container), m_child(child) {
    setObjectName(QStringLiteral("startup-lock-gate"));
    // The pages and whatever they lay over themselves, hidden as one while locked.
    m_pagesLayer = new QWidget(this);
    m_pagesLayer->setObjectName(QStringLiteral("startup-lock-pages"));
    setOverlayHost(m_pagesLayer);
    if (child) child->setParent(m_pagesLayer);
    // Both from the start: the session's first load then reflects the file as
    // the run began, so a passcode set later in the run does not lock it.
    m_container.observe(passwordSettingsControllerProvider, this, [this] { rebuild(); });
    m_container.observe(startupUnlockSessionControllerProvider, this, [this] { rebuild(); });
    // Sets the first view without waiting for either state to change.
    rebuild();
}

// The settings decide first, and the session counts only when a password exists. With no password,
// or with an unlocked session, the key stays empty. Loading and error states of either one keep
// the pages hidden.
void AppStartupLockGate::rebuild() {
    const AppStrings strings = stringsOf(this);
    QString key;
    QString errorMessage;
    const auto settingsHolder = m_container.read(passwordSettingsControllerProvider);
    const auto sessionHolder = m_container.read(startupUnlockSessionControllerProvider);
    const auto& settings = settingsHolder->state();
    if (settings.isLoading()) {
        key = QStringLiteral("lock-overlay:LockLoadingView");
    } else if (settings.hasError()) {
        errorMessage = strings.passwordInitializationFailed(settings.errorMessage());
    } else if (settings.value().hasPassword()) {
        const auto& session = sessionHolder->state();
        if (session.isLoading()) {
            key = QStringLiteral("lock-overlay:LockLoadingView");
        } else if (session.hasError()) {
            errorMessage = strings.passwordInitializationFailed(session.errorMessage());
        } else if (!session.value()) {
            key = QStringLiteral("lock-overlay:StartupLockScreen");
        }
    }
    // A null message means no error branch was taken. The text is part of the key, so a different
    // message replaces the view.
    if (!errorMessage.isNull()) key = QStringLiteral("lock-error:") + errorMessage;

    m_pagesLayer->setVisible(key.isEmpty());
    // An unchanged key keeps the present view, so a passcode being typed survives a notification
    // that changes nothing here.
    if (key == m_overlayKey) return;
    m_overlayKey = key;
    // A different view gets a fresh overlay layer.
    if (m_overlay) {
        // Hidden at once but deleted later, because a change of the session may arrive while the
        // passcode screen's own code is still running.
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    if (key.isEmpty()) {
        m_overlay = nullptr;
        return;
    }
    QWidget* view = nullptr;
    // The message is tested first, since an error text could itself end with the name looked for
    // next.
    if (!errorMessage.isNull())
        view = new LockErrorView(errorMessage, this);
    else if (key.endsWith(QLatin1String("LockLoadingView")))
        view = new LockLoadingView(this);
    else
        view = new StartupLockScreen(m_container, this);
    view->setObjectName(key);
    // A child created after its parent is visible is not shown by itself, and it must lie above
    // the pages layer. The geometry is set here because the next resize may be far off.
    view->setGeometry(rect());
    view->show();
    view->raise();
    m_overlay = view;
}

void AppStartupLockGate::resizeEvent(QResizeEvent*) {
    // The gate has no layout, so it sizes its parts by hand; the layer comes first, as the child
    // takes its size from it.
    m_pagesLayer->setGeometry(rect());
    if (m_child) m_child->setGeometry(m_pagesLayer->rect());
    if (m_overlay) m_overlay->setGeometry(rect());
}

void AppStartupLockGate::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The error page's text is part of its key, so it is built anew in the new language.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) rebuild();
}

StartupLockScreen::StartupLockScreen(AppContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    const DiaryTheme& t = ThemeHub::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // Equal stretches above and below the card keep it centred vertically.
    outer->addStretch(1);
    m_card = new TitledCard(CardSurface::panel, this);
    m_card->setMaximumWidth(420);
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_card->title()->setObjectName(QStringLiteral("startup-lock-title"));
    m_card->text()->setObjectName(QStringLiteral("startup-lock-hint"));
    outer->addWidget(m_card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    m_field = new QLineEdit(m_card);
    m_field->setObjectName(QStringLiteral("startup-passcode-field"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    // Asks input methods not to predict, capitalise or store what is typed.
    m_field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    m_eye =
        m_field->addAction(glyphIcon(AppGlyph::eye, t.textField.icon), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("startup-passcode-reveal"));
    m_error = new QLabel(m_card);
    m_error->setObjectName(QStringLiteral("startup-passcode-error"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    m_button = new ActionButton(QString(), m_card);
    m_button->setObjectName(QStringLiteral("startup-unlock-button"));
    m_button->setExpand(true);
    m_button->setMinHeight(50);
    m_button->setDimWhileLoading(true);
    m_button->setOnPressed([this] { unlock(); });
    QVBoxLayout* column = m_card->column();
    column->addSpacing(6);
    column->addWidget(m_field);
    column->addWidget(m_error);
    column->addSpacing(4);
    column->addWidget(m_button);

    // Both touch the title, field, button, error label and eye action, so they follow the creation
    // of all of these.
    retranslate();
    restyle();
    // The theme may still be loading when the lock screen first shows.
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, &StartupLockScreen::restyle);
    connect(m_eye, &QAction::triggered, this, [this] { setRevealed(!m_revealed); });
    connect(m_field, &QLineEdit::returnPressed, this, &StartupLockScreen::unlock);
    // Emitted for the user's edits and not for setText, so typing removes the last error.
    connect(m_field, &QLineEdit::textEdited, this, [this] { setError({}); });
}

void StartupLockScreen::retranslate() {
    const AppStrings s = stringsOf(this);
    m_card->title()->setText(s.unlockAppTitle());
    m_card->text()->setText(s.unlockAppHint());
    m_field->setPlaceholderText(s.passcodeHint());
    m_button->setLabel(s.unlockAction());
    // The error is kept as a function of the strings, so it can be worded again in the new
    // language.
    if (m_errorText) m_error->setText(m_errorText(s));
}

void StartupLockScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        retranslate();
}

// The 48 is the two side margins of 24: a screen 400 wide gives a card of 352, one 600 wide a card
// of 420.
void StartupLockScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // As wide as it may be, up to 420.
    m_card->setFixedWidth(qMax(0, qMin(420, width() - 48)));
}

void StartupLockScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_field->setFocus();
}

void StartupLockScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeHub::current().pageBackground);
}

QString StartupLockScreen::errorText() const {
    // isVisible is false while a parent is hidden, so a label that has text counts as well.
    return m_error->isVisible() || !m_error->text().isEmpty() ? m_error->text() : QString();
}

// An empty function clears the text and hides the label, which then takes no room in the card.
void StartupLockScreen::setError(ErrorText error) {
    m_errorText = std::move(error);
    m_error->setText(m_errorText ? m_errorText(stringsOf(this)) : QString());
    m_error->setVisible(bool(m_errorText));
}

void StartupLockScreen::restyle() {
    const DiaryTheme& t = ThemeHub::current();
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(t.scheme.error.name(QColor::HexArgb)));
    // The icon depends on both theme and reveal state, so a theme change must not reset it to the
    // plain eye.
    m_eye->setIcon(glyphIcon(m_revealed ? AppGlyph::eyeOff : AppGlyph::eye, t.textField.icon));
    update();
}

void StartupLockScreen::setRevealed(bool revealed) {
    m_revealed = revealed;
    m_field->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setIcon(
        glyphIcon(revealed ? AppGlyph::eyeOff : AppGlyph::eye, ThemeHub::current().textField.icon));
}

void StartupLockScreen::setBusy(bool busy) {
    m_busy = busy;
    m_button->setLoading(busy);
}

void StartupLockScreen::unlock() {
    // The Return key arrives here too, whatever the button shows, so a second attempt is stopped
    // by the flag.
    if (m_busy) return;
    const QString password = m_field->text();
    // Checked before the busy state is set, so this exit has nothing to undo.
    if (!isValidPassword(password)) {
        setError([](const AppStrings& s) { return s.passcodeCannotBeEmpty(); });
        return;
    }
    setBusy(true);
    QPointer<StartupLockScreen> self(this);
    launchGuarded(this, runUnlock(password), [self](std::exception_ptr error) {
        // The settings could not be read: free the button and say why.
        if (!self) return;
        self->setBusy(false);
        // The qualified name is needed because the member errorText() hides the free function. The
        // detail is taken once, while the sentence around it follows the language.
        self->setError([detail = velmora::errorText(error)](const AppStrings& s) {
            return s.passwordInitializationFailed(detail);
        });
    });
}

// Takes the password by value so that the coroutine owns its copy; the local in unlock() is gone
// once the first suspension returns there.
QCoro::Task<void> StartupLockScreen::runUnlock(QString password) {
    QPointer<StartupLockScreen> self(this);
    auto session = m_container.read(startupUnlockSessionControllerProvider);
    const bool unlocked = co_await session->unlock(password);
    // A successful unlock can lead the gate to discard this screen during the wait, so no member
    // may be touched before this check.
    if (!self) co_return;
    // Reached for a right or wrong passcode; an exception skips these lines, and the handler in
    // unlock() frees the button instead.
    setBusy(false);
    if (!unlocked) setError([](const AppStrings& s) { return s.unlockFailed(); });
}

}  // namespace velmora
