#include "ui/pages/editor_part_widgets.h"

#include "kit/theme_hub.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace velmora {

EditorCardFrame::EditorCardFrame(QWidget* parent) : QWidget(parent) {
    repaintOnThemeChange(this);
}

void EditorCardFrame::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = theme.card.color.isValid() ? theme.card.color : theme.scheme.surface;
    p.setBrush(fill);
    p.setPen(QPen(theme.card.border.isValid() ? theme.card.border : theme.divider,
                  std::max<qreal>(theme.card.borderWidth, 1.0)));
    const qreal r = theme.card.radius > 0 ? std::min<qreal>(theme.card.radius, 26) : 24;
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
}

EditorTintedPanel::EditorTintedPanel(QWidget* parent) : QWidget(parent) {
    repaintOnThemeChange(this);
}

void EditorTintedPanel::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme.divider, 1));
    p.setBrush(withAlpha(theme.scheme.primary, 0.06));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

EditorWrapRow::EditorWrapRow(QWidget* parent, int spacing) : QWidget(parent), m_spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void EditorWrapRow::add(QWidget* item) {
    item->setParent(this);
    item->show();
    m_items << item;
    place(width(), true);
    updateGeometry();
}

void EditorWrapRow::clear() {
    qDeleteAll(m_items);
    m_items.clear();
    updateGeometry();
}

int EditorWrapRow::heightForWidth(int width) const {
    return place(width, false);
}

QSize EditorWrapRow::sizeHint() const {
    int w = 0;
    for (QWidget* item : m_items) w += item->sizeHint().width() + m_spacing;
    w = std::max(0, w - m_spacing);
    return {w, heightForWidth(std::max(w, 1))};
}

QSize EditorWrapRow::minimumSizeHint() const {
    int w = 0;
    for (QWidget* item : m_items) w = std::max(w, item->minimumSizeHint().width());
    return {std::min(w, 120), 0};
}

void EditorWrapRow::resizeEvent(QResizeEvent*) {
    place(width(), true);
}

int EditorWrapRow::place(int width, bool apply) const {
    int x = 0, y = 0, row = 0;
    for (QWidget* item : m_items) {
        const QSize s = item->sizeHint();
        const int w = std::min(s.width(), std::max(width, 1));
        if (x > 0 && x + w > width) {
            x = 0;
            y += row + m_spacing;
            row = 0;
        }
        if (apply) item->setGeometry(x, y, w, s.height());
        x += w + m_spacing;
        row = std::max(row, s.height());
    }
    return m_items.isEmpty() ? 0 : y + row;
}

QLabel* editorPlainLabel(const QString& text, const DiaryTextStyle& style, const QColor& color,
                         QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    restyleEditorLabel(label, style, color);
    return label;
}

void restyleEditorLabel(QLabel* label, const DiaryTextStyle& style, const QColor& color) {
    label->setFont(style.font());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

}  // namespace velmora
