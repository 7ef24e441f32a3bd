#pragma once

#include "kit/diary_theme.h"
#include "ui/pages/editor_layout.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace velmora {

// A lightly tinted rounded panel holding one block of text.
class EditorTintedPanel : public QWidget {
    Q_OBJECT
public:
    explicit EditorTintedPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label that shows its text as written (never as markup).
QLabel* editorPlainLabel(const QString& text, const DiaryTextStyle& style, const QColor& color,
                         QWidget* parent);
void restyleEditorLabel(QLabel* label, const DiaryTextStyle& style, const QColor& color);

}  // namespace velmora
