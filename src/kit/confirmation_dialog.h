#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace velmora {

class TitledCard;

// A modal alert laid over an area (see overlayHostFor): title, message, then the
// cancel action and the destructive confirm action side by side. Clicks outside
// do nothing and Tab stays among its own controls.
class ConfirmationDialog : public QWidget {
    Q_OBJECT
public:
    ConfirmationDialog(QWidget* host, const QString& title, const QString& message,
                       const QString& confirmLabel, const QString& cancelLabel);
    // Resolves false when it goes away without an answer.
    ~ConfirmationDialog() override;

    void finish(bool confirmed);

Q_SIGNALS:
    void finished(bool confirmed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    TitledCard* m_card;
    bool m_done = false;
};

// Shows the dialog over the overlay host of context and waits (without a nested
// event loop) for the answer: true when confirmed.
QCoro::Task<bool> showConfirmationDialog(QWidget* context, QString title, QString message,
                                         QString confirmLabel, QString cancelLabel);

}  // namespace velmora
