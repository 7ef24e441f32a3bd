/*
 * Watches focus and key events of the whole application through one event filter and shows a ring
 * as a child widget of the focused button. At most one ring exists: focus gained other than by
 * mouse or popup creates it, losing focus deletes it, and a window switch hides it for the return.
 * A QPointer holds it because the button, as its parent, may destroy it first. Enter on the
 * focused button goes to pressOnEnter().
 */
#include "kit/keyboard_focus_rings.h"

#include "kit/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace velmora {

namespace {

const char* const kOwnRing = "velmoraOwnFocusRing";

// Drawn over the focused button, inside its edge, and never in the way of
// the pointer.
class FocusRingOverlay : public QWidget {
public:
    explicit FocusRingOverlay(QWidget* target) : QWidget(target) {
        setObjectName(QStringLiteral("keyboard-focus-ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        target->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) follow();
        // A child created later would stack above the ring and cover it.
        if (event->type() == QEvent::ChildAdded) raise();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The corner radius is half the height up to 14: a 20-pixel button gets 10, a 40-pixel one
        // gets 14.
        paintFocusRing(p, QRectF(rect()), std::min<qreal>(height() / 2.0, 14));
    }

private:
    void follow() {
        setGeometry(parentWidget()->rect());
        raise();
    }
};

// A button without the property yields an invalid QVariant, which reads as false, so it gets the
// ring.
bool wantsSharedRing(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) && !w->property(kOwnRing).toBool();
}

class KeyboardFocusRings : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::FocusIn: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // The window coming back shows the ring it had when it left.
                if (reason == Qt::ActiveWindowFocusReason) {
                    if (m_ring && m_ring->parentWidget() == w) m_ring->show();
                    break;
                }
                // Only for keyboard users: a click shows where the pointer is.
                if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason ||
                    !wantsSharedRing(w))
                    break;
                if (!m_ring || m_ring->parentWidget() != w) {
                    delete m_ring;
                    m_ring = new FocusRingOverlay(w);
                }
                m_ring->show();
                break;
            }
            case QEvent::FocusOut:
                if (!m_ring || m_ring->parentWidget() != w) break;
                if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
                    m_ring->hide();
                else
                    delete m_ring;
                break;
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                // An unhandled key press travels up the parents and passes here again for them, so
                // hasFocus() limits it to the widget it was meant for.
                if (w->hasFocus() && wantsSharedRing(w) &&
                    pressOnEnter(static_cast<QAbstractButton*>(w), key))
                    return true;
                break;
            }
            default:
                break;
        }
        return false;
    }

private:
    QPointer<FocusRingOverlay> m_ring;
};

}  // namespace

void installKeyboardFocusRings() {
    // The pointer turns null when the application destroys the filter, so a later application
    // object can get a new one.
    static QPointer<QObject> installed;
    if (installed || !qApp) return;
    installed = new KeyboardFocusRings(qApp);
    qApp->installEventFilter(installed);
}

void markOwnFocusRing(QWidget* widget) {
    widget->setProperty(kOwnRing, true);
}

}  // namespace velmora
