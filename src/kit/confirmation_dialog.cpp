/*
 * Asks a yes-or-no question on a dimmed layer that fills a host widget, and hands the answer to a
 * coroutine. The buttons and Escape go through finish(), while a dialog destroyed unanswered
 * reports false from its destructor; m_done makes sure that finished is emitted once at most.
 * showConfirmationDialog creates the dialog, relays its signal to an object held by the coroutine,
 * and waits on that object. The dialog deletes itself after an answer, so callers keep no pointer
 * to it.
 */
#include "kit/confirmation_dialog.h"

#include "kit/focus_chain.h"

#include "kit/overlay_host.h"
#include "kit/theme_hub.h"
#include "kit/titled_card.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace velmora {
namespace {

// The row of actions at the foot of the alert, with the hairlines above and
// between them that alerts have.
class AlertActions : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The buttons lie on top of this widget with transparent backgrounds, so the lines show
    // through. The middle one fits because both buttons share the width equally: at 300 px it
    // stands at 150.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(ThemeHub::current().divider, 1));
        p.drawLine(QPointF(0, 0), QPointF(width(), 0));
        p.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
    }
};

// The colours are written with their alpha (HexArgb); the default name() would drop it and turn
// the faint pressed tint into a solid colour.
QString buttonSheet(const QColor& color, int weight, const QColor& pressed) {
    return QStringLiteral(
               "QPushButton { background: transparent; border: none; color: %1; font-size: 16px;"
               " font-weight: %2; } QPushButton:pressed { background: %3; }")
        .arg(color.name(QColor::HexArgb))
        .arg(weight)
        .arg(pressed.name(QColor::HexArgb));
}

}  // namespace

ConfirmationDialog::ConfirmationDialog(QWidget* host, const QString& title, const QString& message,
                                       const QString& confirmLabel, const QString& cancelLabel)
    : QWidget(host) {
    setObjectName(QStringLiteral("confirmation-dialog"));
    // A plain close() deletes the dialog too, and the destructor then answers false.
    setAttribute(Qt::WA_DeleteOnClose);
    const DiaryTheme& t = ThemeHub::current();
    m_card = new TitledCard(CardSurface::alert, this);
    m_card->setObjectName(QStringLiteral("confirmation-dialog-card"));
    m_card->title()->setObjectName(QStringLiteral("confirmation-dialog-title"));
    m_card->title()->setText(title);
    m_card->text()->setObjectName(QStringLiteral("confirmation-dialog-message"));
    m_card->text()->setText(message);
    m_card->column()->addSpacing(14);
    auto* actionsRow = new AlertActions(m_card);
    auto* actions = new QHBoxLayout(actionsRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    auto* cancel = new QPushButton(cancelLabel, actionsRow);
    cancel->setObjectName(QStringLiteral("confirmation-dialog-cancel"));
    auto* confirm = new QPushButton(confirmLabel, actionsRow);
    confirm->setObjectName(QStringLiteral("confirmation-dialog-confirm"));
    const QColor pressed = withAlpha(t.scheme.onSurface, 0.06);
    cancel->setStyleSheet(buttonSheet(t.scheme.primary, 400, pressed));
    confirm->setStyleSheet(buttonSheet(t.scheme.error, 600, pressed));
    for (QPushButton* b : {cancel, confirm}) {
        b->setFixedHeight(48);
        b->setCursor(Qt::PointingHandCursor);
        // Equal stretch keeps the seam between the buttons under the divider that AlertActions
        // draws at half width.
        actions->addWidget(b, 1);
    }
    m_card->column()->addWidget(actionsRow);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(confirm, &QPushButton::clicked, this, [this] { finish(true); });

    // The dialog is a plain child widget outside any layout, so it has to watch the host to keep
    // covering it.
    host->installEventFilter(this);
    setGeometry(host->rect());
    // The dialog itself must be able to take focus, for showEvent to give it the keyboard and for
    // Escape to reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Inside a hidden host it appears (and takes the keyboard) with the host.
    show();
    raise();
}

// Covers the ways out that bypass finish(), such as the host being destroyed. Without this signal
// a waiting coroutine would never resume.
ConfirmationDialog::~ConfirmationDialog() {
    if (!m_done) {
        m_done = true;
        Q_EMIT finished(false);
    }
}

// The first answer wins. m_done is set before the signal, so a receiver that calls finish() again
// changes nothing. hide() and deleteLater() run after the receivers, so the dialog must still
// exist when they return.
void ConfirmationDialog::finish(bool confirmed) {
    if (m_done) return;
    m_done = true;
    Q_EMIT finished(confirmed);
    hide();
    deleteLater();
}

void ConfirmationDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, ThemeHub::current().isDark() ? 110 : 60));
}

// The card keeps 24 px free on each side up to its 300 px limit: a 320 px host gives 272, a 1000
// px host 300. The height is asked for at that width, since it may depend on how the text wraps.
void ConfirmationDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = qMax(0, qMin(300, width() - 48));
    const int h =
        m_card->hasHeightForWidth() ? m_card->heightForWidth(w) : m_card->sizeHint().height();
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// Focus goes to the dialog rather than to a button, so neither action is preselected.
void ConfirmationDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

// Setting the geometry leads to resizeEvent, which centres the card again.
bool ConfirmationDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Escape counts as cancel; other keys get the default handling.
void ConfirmationDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finish(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ConfirmationDialog::focusNextPrevChild(bool next) {
    // Tab goes round the dialog's own controls, never to the screen beneath.
    return cycleFocusWithin(this, next);
}

namespace {

// Outlives the dialog, so an answer given while the dialog is destroyed still
// arrives.
class ConfirmationAnswer : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(bool confirmed);
};

}  // namespace

QCoro::Task<bool> showConfirmationDialog(QWidget* context, QString title, QString message,
                                         QString confirmLabel, QString cancelLabel) {
    QWidget* host = overlayHostFor(context);
    // Without a host nothing is shown and the answer is false, so callers cannot tell this from a
    // cancel.
    if (!host) co_return false;
    // Owned by the coroutine frame, so it lives across the wait whatever happens to the dialog.
    auto answer = std::make_unique<ConfirmationAnswer>();
    auto* dialog = new ConfirmationDialog(host, title, message, confirmLabel, cancelLabel);
    // A direct connection passes the answer on inside the emit, even when that emit comes from the
    // dialog's destructor.
    QObject::connect(dialog, &ConfirmationDialog::finished, answer.get(),
                     &ConfirmationAnswer::answered, Qt::DirectConnection);
    const bool confirmed = co_await qCoro(answer.get(), &ConfirmationAnswer::answered);
    co_return confirmed;
}

}  // namespace velmora

#include "confirmation_dialog.moc"
