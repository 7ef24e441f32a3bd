#include "kit/confirmation_dialog.h"

#include "kit/theme_hub.h"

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

// The alert's card: panel colour, theme radius and border.
class AlertCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& t = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.dialog.border, t.dialog.borderWidth));
        p.setBrush(t.dialog.color);
        const qreal r = qMin<qreal>(t.dialog.radius, 20);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        // Hairlines above and between the actions, as alerts have.
        const int actionsTop = height() - 48;
        p.setPen(QPen(t.divider, 1));
        p.drawLine(QPointF(0, actionsTop), QPointF(width(), actionsTop));
        p.drawLine(QPointF(width() / 2.0, actionsTop), QPointF(width() / 2.0, height()));
    }
};

QString buttonSheet(const QColor& color, int weight, const QColor& pressed) {
    return QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-size: 16px;"
                          " font-weight: %2; } QPushButton:pressed { background: %3; }")
        .arg(color.name(QColor::HexArgb))
        .arg(weight)
        .arg(pressed.name(QColor::HexArgb));
}

}  // namespace

ConfirmationDialog::ConfirmationDialog(QWidget* window, const QString& title,
                                                         const QString& message,
                                                         const QString& confirmLabel,
                                                         const QString& cancelLabel)
    : QWidget(window) {
    setObjectName(QStringLiteral("confirmation-dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    const DiaryTheme& t = ThemeHub::current();
    m_card = new AlertCard(this);
    m_card->setObjectName(QStringLiteral("confirmation-dialog-card"));
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(6);
    auto* titleLabel = new QLabel(title, m_card);
    titleLabel->setObjectName(QStringLiteral("confirmation-dialog-title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    titleLabel->setFont(t.text.titleMedium.withWeight(700).font());
    titleLabel->setStyleSheet(QStringLiteral("color: %1; padding: 0 18px;").arg(t.scheme.onSurface.name()));
    auto* messageLabel = new QLabel(message, m_card);
    messageLabel->setObjectName(QStringLiteral("confirmation-dialog-message"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setFont(t.text.bodyMedium.font());
    messageLabel->setStyleSheet(QStringLiteral("color: %1; padding: 0 18px;").arg(t.mutedText().name()));
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);
    layout->addSpacing(14);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(0);
    auto* cancel = new QPushButton(cancelLabel, m_card);
    cancel->setObjectName(QStringLiteral("confirmation-dialog-cancel"));
    auto* confirm = new QPushButton(confirmLabel, m_card);
    confirm->setObjectName(QStringLiteral("confirmation-dialog-confirm"));
    const QColor pressed = withAlpha(t.scheme.onSurface, 0.06);
    cancel->setStyleSheet(buttonSheet(t.scheme.primary, 400, pressed));
    confirm->setStyleSheet(buttonSheet(t.scheme.error, 600, pressed));
    for (QPushButton* b : {cancel, confirm}) {
        b->setFixedHeight(48);
        b->setCursor(Qt::PointingHandCursor);
        actions->addWidget(b, 1);
    }
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(confirm, &QPushButton::clicked, this, [this] { finish(true); });

    window->installEventFilter(this);
    setGeometry(window->rect());
    setFocusPolicy(Qt::StrongFocus);
    show();
    raise();
    setFocus();
}

ConfirmationDialog::~ConfirmationDialog() {
    if (!m_done) {
        m_done = true;
        Q_EMIT finished(false);
    }
}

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
    const int w = qMin(300, width() - 48);
    m_card->setFixedWidth(w);
    m_card->adjustSize();
    m_card->move((width() - w) / 2, (height() - m_card->height()) / 2);
}

bool ConfirmationDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void ConfirmationDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finish(false);
        return;
    }
    QWidget::keyPressEvent(event);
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
    if (!context || !context->window()) co_return false;
    auto answer = std::make_unique<ConfirmationAnswer>();
    auto* dialog = new ConfirmationDialog(context->window(), title, message, confirmLabel,
                                                   cancelLabel);
    QObject::connect(dialog, &ConfirmationDialog::finished, answer.get(), &ConfirmationAnswer::answered,
                     Qt::DirectConnection);
    const bool confirmed = co_await qCoro(answer.get(), &ConfirmationAnswer::answered);
    co_return confirmed;
}

}  // namespace velmora

#include "confirmation_dialog.moc"
