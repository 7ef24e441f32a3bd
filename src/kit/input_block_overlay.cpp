#include "kit/input_block_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QTimer>

namespace velmora {

InputBlockOverlay::InputBlockOverlay(QWidget* window)
    : QWidget(window ? window->window() : nullptr) {
    setObjectName(QStringLiteral("input-block-overlay"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BusyCursor);
    m_previousFocus = QApplication::focusWidget();
    if (QWidget* host = parentWidget()) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

InputBlockOverlay::~InputBlockOverlay() {
    if (m_previousFocus && hasFocus()) m_previousFocus->setFocus(Qt::OtherFocusReason);
}

bool InputBlockOverlay::event(QEvent* event) {
    switch (event->type()) {
        // An accepted override keeps every shortcut of the window from firing.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            event->accept();
            return true;
        default:
            return QWidget::event(event);
    }
}

bool InputBlockOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // A page or a toast added later must not rise above the layer.
        if (event->type() == QEvent::ChildAdded) {
            QTimer::singleShot(0, this, [this] { raise(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool InputBlockOverlay::focusNextPrevChild(bool) {
    // Tab stays here instead of walking into the window beneath.
    return true;
}

void InputBlockOverlay::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A screen below that grabs the focus (after a load, say) gets no keys
    // while the layer is up; another window or a popup may keep it.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && window()->isActiveWindow() && !hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace velmora
