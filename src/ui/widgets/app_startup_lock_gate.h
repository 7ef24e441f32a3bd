#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QLineEdit;
class QAction;

namespace velmora {

class AppContainer;
class AppStrings;
class ActionButton;
class TitledCard;

// Covers the whole page stack while a passcode is set and this run is still
// locked. The page stack stays built underneath (it keeps its state and goes on
// loading) but is hidden and takes no input. It lies in the overlay host of the
// window, so toasts and dialogs the pages show stay hidden with it.
class AppStartupLockGate : public QWidget {
    Q_OBJECT
public:
    AppStartupLockGate(AppContainer& container, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // The overlay on top now: "lock-overlay:StartupLockScreen",
    // "lock-overlay:LockLoadingView", "lock-error:<message>", or empty when open.
    QString overlayKey() const { return m_overlayKey; }
    QWidget* overlay() const { return m_overlay; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    AppContainer& m_container;
    QWidget* m_pagesLayer;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_overlay;
    QString m_overlayKey;
};

// The lock screen: title, hint, the masked passcode field with its eye button,
// an error line and the Unlock button.
class StartupLockScreen : public QWidget {
    Q_OBJECT
public:
    StartupLockScreen(AppContainer& container, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString errorText() const;
    void unlock();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The error line's text, asked for again when the language changes.
    using ErrorText = std::function<QString(const AppStrings&)>;

    QCoro::Task<void> runUnlock(QString password);
    void setBusy(bool busy);
    void setError(ErrorText error);
    void setRevealed(bool revealed);
    void restyle();
    void retranslate();

    AppContainer& m_container;
    TitledCard* m_card;
    QLineEdit* m_field;
    QAction* m_eye;
    QLabel* m_error;
    ErrorText m_errorText;
    ActionButton* m_button;
    bool m_busy = false;
    bool m_revealed = false;
};

}  // namespace velmora
