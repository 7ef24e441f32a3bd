#pragma once

#include "kit/diary_theme.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace velmora {

// The rounded card the editor's parts sit on, painted from the theme.
class EditorCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit EditorCardFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A lightly tinted rounded panel holding one block of text.
class EditorTintedPanel : public QWidget {
    Q_OBJECT
public:
    explicit EditorTintedPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Children placed left to right, wrapping onto new rows; reports its height
// for a width so it sits in layouts.
class EditorWrapRow : public QWidget {
    Q_OBJECT
public:
    explicit EditorWrapRow(QWidget* parent = nullptr, int spacing = 10);
    void add(QWidget* item);
    void clear();
    const QList<QWidget*>& items() const { return m_items; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int place(int width, bool apply) const;
    QList<QWidget*> m_items;
    int m_spacing;
};

// A label that shows its text as written (never as markup).
QLabel* editorPlainLabel(const QString& text, const DiaryTextStyle& style, const QColor& color,
                         QWidget* parent);
void restyleEditorLabel(QLabel* label, const DiaryTextStyle& style, const QColor& color);

}  // namespace velmora
