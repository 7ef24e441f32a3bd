#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace velmora {

// A modal alert laid over the window: title, message, then the cancel action and
// the destructive confirm action side by side. Clicks outside do nothing.
class ConfirmationDialog : public QWidget {
    Q_OBJECT
public:
    ConfirmationDialog(QWidget* window, const QString& title, const QString& message,
                                const QString& confirmLabel, const QString& cancelLabel);
    // Resolves false when it goes away without an answer.
    ~ConfirmationDialog() override;

    void finish(bool confirmed);

Q_SIGNALS:
    void finished(bool confirmed);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_card;
    bool m_done = false;
};

// Shows the dialog over the window of context and waits (without a nested event
// loop) for the answer: true when confirmed.
QCoro::Task<bool> showConfirmationDialog(QWidget* context, QString title, QString message,
                                                  QString confirmLabel, QString cancelLabel);

}  // namespace velmora
