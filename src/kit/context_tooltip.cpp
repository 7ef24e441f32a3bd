#include "kit/context_tooltip.h"

#include "kit/app_glyphs.h"
#include "kit/theme_hub.h"

#include <QEvent>
#include <QPainter>
#include <QToolTip>

namespace velmora {

ContextTooltip::ContextTooltip(const QString& helpText, QWidget* parent, int iconSize, int padding)
    : QAbstractButton(parent), m_iconSize(iconSize), m_padding(padding) {
    setObjectName(QStringLiteral("context-tooltip"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ContextTooltip::showHelp);
    repaintOnThemeChange(this);
    setHelpText(helpText);
}

void ContextTooltip::setHelpText(const QString& helpText) {
    m_helpText = helpText;
    applyVisibility();
    updateGeometry();
}

void ContextTooltip::applyVisibility() {
    if (m_helpText.trimmed().isEmpty()) {
        hide();
    } else if (parentWidget()) {
        show();
    }
    // Shown without a parent it would open as a window of its own; it appears
    // once it is placed (see changeEvent).
}

void ContextTooltip::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // After the move is complete: setParent still resets the visibility flags
    // once it has announced the new parent.
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        QMetaObject::invokeMethod(this, &ContextTooltip::applyVisibility, Qt::QueuedConnection);
    }
}

void ContextTooltip::showHelp() {
    if (m_helpText.trimmed().isEmpty()) return;
    QToolTip::showText(mapToGlobal(QPoint(width() / 2, 0)), m_helpText, this, QRect(), 4000);
}

QSize ContextTooltip::sizeHint() const {
    if (m_helpText.trimmed().isEmpty()) return {0, 0};
    return {m_iconSize + 2 * m_padding, m_iconSize + 2 * m_padding};
}

void ContextTooltip::paintEvent(QPaintEvent*) {
    if (m_helpText.trimmed().isEmpty()) return;
    QPainter p(this);
    paintGlyph(p, AppGlyph::infoOutline, QRectF(m_padding, m_padding, m_iconSize, m_iconSize),
               ThemeHub::current().mutedText());
}

}  // namespace velmora
