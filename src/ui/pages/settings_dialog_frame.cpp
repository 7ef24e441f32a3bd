/*
 * Provides the base of the settings dialogs: a dimmed layer covering a host widget, with a centred
 * card for title, fields, error line and two buttons. A subclass adds its fields and implements
 * submit(), which reports through setError, setBusy and finally finish(). The frame follows the
 * host's size through an event filter, and placeCard fits the card again whenever its content
 * changes. m_done makes sure the finished signal goes out once, whichever way the dialog ends.
 */
#include "ui/pages/settings_dialog_frame.h"

#include "kit/focus_chain.h"

#include "kit/action_button.h"
#include "kit/theme_hub.h"
#include "ui/pages/settings_cards.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {
namespace {

class DialogCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& t = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.dialog.border, t.dialog.borderWidth));
        p.setBrush(t.dialog.color);
        // The corner radius is capped for dialogs: a theme radius of 32 is drawn as 24, one of 16
        // stays 16.
        const qreal r = qMin<qreal>(t.dialog.radius, 24);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
};

}  // namespace

// Builds the card and shows itself at once, before a subclass constructor has added its fields.
// The first placement therefore measures an incomplete card; the layout requests caused by later
// fields place it again through eventFilter. The host must not be null, as its size and events are
// used here.
SettingsDialogFrame::SettingsDialogFrame(QWidget* host) : QWidget(host) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_card = new DialogCard(this);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);
    m_title = new SettingsLabel(SettingsTextRole::title, m_card);
    m_title->setObjectName(QStringLiteral("settings-dialog-title"));
    column->addWidget(m_title);
    m_fields = new QVBoxLayout;
    m_fields->setSpacing(10);
    column->addLayout(m_fields);
    m_error = new SettingsLabel(SettingsTextRole::error, m_card);
    m_error->setObjectName(QStringLiteral("settings-dialog-error"));
    m_error->hide();
    column->addWidget(m_error);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    m_cancel = new ActionButton(QString(), m_card);
    m_cancel->setObjectName(QStringLiteral("settings-dialog-cancel"));
    m_cancel->setVariant(ActionButtonVariant::plain);
    m_cancel->setOnPressed([this] { finish(false); });
    m_submit = new ActionButton(QString(), m_card);
    m_submit->setObjectName(QStringLiteral("settings-dialog-submit"));
    // The call to the virtual submit() happens on a press, after construction is over, so it
    // reaches the subclass.
    m_submit->setOnPressed([this] { submit(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_submit);
    column->addSpacing(4);
    column->addLayout(actions);

    host->installEventFilter(this);
    m_card->installEventFilter(this);
    setGeometry(host->rect());
    setFocusPolicy(Qt::StrongFocus);
    show();
    raise();
}

// Covers a dialog destroyed without finish(), for instance along with its host, so a waiting owner
// still gets an answer. The subclass part is already gone at this point, so a receiver should rely
// on the signal's argument and not on the dialog's fields.
SettingsDialogFrame::~SettingsDialogFrame() {
    if (!m_done) {
        m_done = true;
        Q_EMIT finished(false);
    }
}

void SettingsDialogFrame::setTitle(const QString& title) {
    m_title->setText(title);
}
QString SettingsDialogFrame::title() const {
    return m_title->text();
}

void SettingsDialogFrame::setActionLabels(const QString& cancel, const QString& submit) {
    m_cancel->setLabel(cancel);
    m_submit->setLabel(submit);
}

void SettingsDialogFrame::setError(const QString& error) {
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // Showing or hiding the line, or a message that wraps, changes the height the card needs.
    placeCard();
}

QString SettingsDialogFrame::error() const {
    // isVisibleTo asks whether the line would show if the frame did, so the answer stays right
    // while the frame or its host is hidden.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void SettingsDialogFrame::setBusy(bool busy) {
    // The flag is what keyPressEvent checks, so Escape is held back together with the Cancel
    // button. finish() itself ignores it, which lets submit() close the dialog while still busy.
    m_busy = busy;
    m_submit->setLoading(busy);
    m_cancel->setEnabled(!busy);
    m_cancel->setOnPressed(busy ? std::function<void()>() : [this] { finish(false); });
}

void SettingsDialogFrame::finish(bool accepted) {
    if (m_done) return;
    // Set before the signal, so a receiver that calls finish() again changes nothing. The frame is
    // still used after the signal and this often runs inside a press of its own button, hence
    // deleteLater instead of an immediate delete; receivers must not delete it directly either.
    m_done = true;
    Q_EMIT finished(accepted);
    hide();
    deleteLater();
}

void SettingsDialogFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Dims the host with black at 110 of 255, about 43 percent, in dark themes and at 60, about 24
    // percent, in light ones.
    p.fillRect(rect(), QColor(0, 0, 0, ThemeHub::current().isDark() ? 110 : 60));
}

void SettingsDialogFrame::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    placeCard();
}

void SettingsDialogFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The fields take their style sheet when first shown, which changes their height.
    ensurePolished();
    for (QWidget* child : m_card->findChildren<QWidget*>()) child->ensurePolished();
    placeCard();
}

void SettingsDialogFrame::placeCard() {
    // The card is at most 420 wide and otherwise leaves 16 at each side: a frame 360 wide gives
    // 328, one 1000 wide gives 420 at x = 290.
    const int w = qMax(0, qMin(420, width() - 32));
    QLayout* layout = m_card->layout();
    int h = qMax(layout->totalSizeHint().height(), layout->totalMinimumSize().height());
    // Wrapping labels need more height in a narrow card, so the height for the chosen width counts
    // when it exceeds the hint. If the card is taller than the frame, its top stays at 0 so that
    // the title remains in view.
    if (layout->hasHeightForWidth()) h = qMax(h, layout->totalHeightForWidth(w));
    m_card->setGeometry((width() - w) / 2, qMax(0, (height() - h) / 2), w, h);
}

bool SettingsDialogFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // Fields grow once their style applies; the card follows.
    if (watched == m_card && event->type() == QEvent::LayoutRequest) placeCard();
    return QWidget::eventFilter(watched, event);
}

void SettingsDialogFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // While busy the key is swallowed without effect; returning here also keeps Escape from
        // travelling on to the host.
        if (!m_busy) finish(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SettingsDialogFrame::focusNextPrevChild(bool next) {
    return cycleFocusWithin(this, next);
}

}  // namespace velmora
