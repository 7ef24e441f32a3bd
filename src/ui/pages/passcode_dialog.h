#pragma once

#include "ui/pages/settings_dialog_frame.h"

#include <qcoro/qcorotask.h>

namespace velmora {

class AppContainer;
class SecretField;

// Sets a passcode, or changes it when one is set (the current one is asked for
// first). It stays open with its message when a check or the save fails, and
// closes with a result once the passcode is stored and the session is kept
// unlocked.
class PasscodeDialog : public SettingsDialogFrame {
    Q_OBJECT
public:
    PasscodeDialog(QWidget* host, AppContainer* container, bool changeMode);

    bool isChangeMode() const { return m_changeMode; }
    SecretField* currentField() const { return m_current; }
    SecretField* newField() const { return m_new; }
    SecretField* confirmField() const { return m_confirm; }

    void submit() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> save(QString current, QString next);
    SecretField* addField(const QString& key, const QString& label);

    AppContainer* m_container;
    bool m_changeMode;
    SecretField* m_current = nullptr;
    SecretField* m_new = nullptr;
    SecretField* m_confirm = nullptr;
};

// Shows the dialog over the overlay host of context; true once a passcode was
// stored, false when cancelled.
QCoro::Task<bool> showPasscodeDialog(QWidget* context, AppContainer* container, bool changeMode);

}  // namespace velmora
