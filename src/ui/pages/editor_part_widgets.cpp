/*
 * Paints a rounded tinted backdrop and prepares plain-text labels whose font and colour can be
 * changed later. A new label goes through the same restyling function that later changes use, so
 * both give the same look.
 */
#include "ui/pages/editor_part_widgets.h"

#include "kit/theme_hub.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace velmora {

EditorTintedPanel::EditorTintedPanel(QWidget* parent) : QWidget(parent) {
    repaintOnThemeChange(this);
}

void EditorTintedPanel::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme.divider, 1));
    p.setBrush(withAlpha(theme.scheme.primary, 0.06));
    // Half a pixel off each side centres the 1-pixel outline on pixel centres, so it stays sharp
    // and is not cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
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
    // Starts from the label's own palette, so roles other than the text colour keep their values.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

}  // namespace velmora
