#pragma once

#include "core/editor/text_history.h"

#include <QObject>
#include <QPlainTextEdit>

class QLineEdit;

namespace velmora {

// The multi-line content field: grows with its text up to 12 visible lines,
// then scrolls.
class EditorContentEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maxVisibleLines = 12;

    explicit EditorContentEdit(QWidget* parent = nullptr);
    int visibleLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();
};

// Binds one text field (a QLineEdit or a QPlainTextEdit) to its undo history:
// every change of its text or selection is recorded, and undo gives the field
// an earlier value back. An input method's composition is not a step: while a
// text is being composed nothing is recorded, and the text it commits is one
// step.
class FieldHistory : public QObject {
    Q_OBJECT
public:
    FieldHistory(QLineEdit* field, QObject* parent = nullptr);
    FieldHistory(QPlainTextEdit* field, QObject* parent = nullptr);

    QWidget* field() const { return m_field; }
    const TextHistory& history() const { return m_history; }
    // The field's value as it stands, the composed part marked when there is one.
    TextFieldValue value() const;
    bool isComposing() const { return m_preeditLength > 0; }
    // One step back; false when there is nothing older.
    bool undo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void record();
    void apply(const TextFieldValue& value);
    void endComposition();

    QWidget* m_field;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    TextHistory m_history;
    int m_preeditLength = 0;
    bool m_applying = false;
};

}  // namespace velmora
