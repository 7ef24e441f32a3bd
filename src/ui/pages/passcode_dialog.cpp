/*
 * Collects a new passcode, checks it and stores it through the password settings controller.
 * submit() validates the fields and marks the dialog busy, then save() runs as a coroutine that
 * either shows an error and allows another try, or keeps the session unlocked and finishes.
 * showPasscodeDialog() wraps this for callers that await a yes or no. The dialog can be destroyed
 * while a save is pending, so save() checks for that before it touches any member again.
 */
#include "ui/pages/passcode_dialog.h"

#include "core/container/app_container.h"
#include "core/container/async_value.h"
#include "core/container/guarded_task.h"
#include "core/settings/password_settings.h"
#include "core/settings/settings_providers.h"
#include "kit/overlay_host.h"
#include "kit/secret_field.h"
#include "ui/widgets/widget_strings.h"

#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace velmora {

PasscodeDialog::PasscodeDialog(QWidget* host, AppContainer* container, bool changeMode)
    : SettingsDialogFrame(host), m_container(container), m_changeMode(changeMode) {
    setObjectName(QStringLiteral("settings-passcode-dialog"));
    const AppStrings s = stringsOf(this);
    const QString action = changeMode ? s.changePasscodeAction() : s.setPasscodeAction();
    setTitle(action);
    setActionLabels(s.cancelAction(), action);
    // m_current stays null when a first passcode is set, and the code below uses that to tell
    // whether the field exists. Fields appear in the order they are added.
    if (changeMode) m_current = addField(QStringLiteral("current"), s.currentPasscodeLabel());
    m_new = addField(QStringLiteral("new"), s.newPasscodeLabel());
    m_confirm = addField(QStringLiteral("confirm"), s.confirmPasscodeLabel());
    if (m_current)
        connect(m_current, &QLineEdit::returnPressed, m_new, qOverload<>(&QWidget::setFocus));
    connect(m_new, &QLineEdit::returnPressed, m_confirm, qOverload<>(&QWidget::setFocus));
    connect(m_confirm, &QLineEdit::returnPressed, this, &PasscodeDialog::submit);
    resizeEvent(nullptr);
}

SecretField* PasscodeDialog::addField(const QString& key, const QString& label) {
    auto* field = new SecretField(this);
    field->setObjectName(QStringLiteral("settings-passcode-") + key);
    field->setPlaceholderText(label + QStringLiteral(" · ") + stringsOf(this).passcodeHint());
    // The key "new" gives the names "settings-passcode-new" for the field and
    // "settings-passcode-new-reveal" for its eye action.
    field->eyeAction()->setObjectName(QStringLiteral("settings-passcode-") + key +
                                      QStringLiteral("-reveal"));
    // textEdited fires for typing but not for setText(), so a message goes away only once the user
    // starts to correct the input.
    connect(field, &QLineEdit::textEdited, this, [this] { setError({}); });
    fields()->addWidget(field);
    return field;
}

void PasscodeDialog::showEvent(QShowEvent* event) {
    SettingsDialogFrame::showEvent(event);
    (m_current ? m_current : m_new)->setFocus(Qt::OtherFocusReason);
}

void PasscodeDialog::submit() {
    // Return in the last field also leads here, so a second submit during a running save has to be
    // dropped.
    if (isBusy()) return;
    const AppStrings s = stringsOf(this);
    const QString current = m_current ? m_current->text() : QString();
    const QString next = m_new->text();
    const QString confirm = m_confirm->text();
    // Runs before the comparison, so two empty fields are reported as empty instead of passing as
    // equal. The current passcode is checked in change mode only; otherwise it is an empty string
    // by design.
    if (!isValidPassword(next) || !isValidPassword(confirm) ||
        (m_changeMode && !isValidPassword(current))) {
        setError(s.passcodeCannotBeEmpty());
        return;
    }
    // Exactly as typed: a trailing blank makes a different passcode.
    if (next != confirm) {
        setError(s.passcodeMismatch());
        return;
    }
    setError({});
    setBusy(true);
    // The handler takes errors that escape save(), such as one thrown while the controller is
    // read, before the try block. Without it the dialog would stay busy.
    launchGuarded(this, save(current, next), [this](std::exception_ptr error) {
        setBusy(false);
        setError(stringsOf(this).passcodeSaveFailed(errorText(error)));
    });
}

// The passcodes are taken by value so that the coroutine owns them across its suspension, after
// submit() has returned.
QCoro::Task<void> PasscodeDialog::save(QString current, QString next) {
    QPointer<PasscodeDialog> self(this);
    auto controller = m_container->read(passwordSettingsControllerProvider);
    std::exception_ptr failure;
    bool wrongCurrent = false;
    try {
        auto task = m_changeMode ? controller->changePassword(current, next)
                                 : controller->setPassword(next);
        co_await std::move(task);
    } catch (const PasswordSettingsException&) {
        // The handlers only set locals, because the dialog may no longer exist when the await
        // throws; the messages follow after the check on self.
        wrongCurrent = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (wrongCurrent || failure) {
        setBusy(false);
        const AppStrings s = stringsOf(this);
        setError(wrongCurrent ? s.currentPasscodeIncorrect()
                              : s.passcodeSaveFailed(errorText(failure)));
        co_return;
    }
    // Done before finish(), so the session is already kept unlocked when the awaiting caller
    // continues.
    m_container->read(startupUnlockSessionControllerProvider)->keepUnlocked();
    finish(true);
}

namespace {

// Outlives the dialog, so an answer given while it is destroyed still arrives.
class PasscodeAnswer : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(bool stored);
};

}  // namespace

QCoro::Task<bool> showPasscodeDialog(QWidget* context, AppContainer* container, bool changeMode) {
    QWidget* host = overlayHostFor(context);
    // The container is required because save() uses it unchecked. A missing one gives the same
    // answer as a cancel.
    if (!host || !container) co_return false;
    auto answer = std::make_unique<PasscodeAnswer>();
    auto* dialog = new PasscodeDialog(host, container, changeMode);
    QObject::connect(dialog, &SettingsDialogFrame::finished, answer.get(),
                     &PasscodeAnswer::answered, Qt::DirectConnection);
    const bool stored = co_await qCoro(answer.get(), &PasscodeAnswer::answered);
    co_return stored;
}

}  // namespace velmora

#include "passcode_dialog.moc"
