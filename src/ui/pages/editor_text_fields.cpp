/*
 * Fits a multi-line field's height to its text and keeps the undo steps of a text field. Changes
 * of text, cursor or selection reach record() through the field's signals, while input method
 * events pass the event filter first, which holds recording back until the composition ends.
 * undo() moves the history back and writes the value through apply(), during which m_applying
 * keeps the field's own signals from being recorded as new steps.
 */
#include "ui/pages/editor_text_fields.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace velmora {

// ---------------------------------------------------------------- EditorContentEdit

EditorContentEdit::EditorContentEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("editor-content-field"));
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The connection belongs to the layout the document has now. A document or layout set later
    // would need a connection of its own.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { refit(); });
    refit();
}

int EditorContentEdit::visibleLines() const {
    // The plain text layout measures its document in lines.
    const int lines = int(document()->documentLayout()->documentSize().height());
    return std::clamp(lines, 1, maxVisibleLines);
}

QSize EditorContentEdit::sizeHint() const {
    const QMargins m = contentsMargins();
    const int frame = 2 * frameWidth();
    const int docMargin = int(2 * document()->documentMargin());
    // With 20-pixel lines and a document margin of 4, three lines give 60 + 8 pixels before frame
    // and margins. Thirty lines count as 12, so the height stops at 240 + 8 and the rest scrolls.
    const int height = visibleLines() * fontMetrics().lineSpacing() + docMargin + frame + m.top() +
                       m.bottom() + viewportMargins().top() + viewportMargins().bottom();
    return {QPlainTextEdit::sizeHint().width(), height};
}

// A new width can wrap the text differently and so change the number of lines.
void EditorContentEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    refit();
}

void EditorContentEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) refit();
}

void EditorContentEdit::refit() {
    const int height = sizeHint().height();
    // Does nothing once the height has settled, which ends the loop of setFixedHeight(),
    // resizeEvent() and refit(). The minimum is checked too, because the widget may happen to have
    // the right height without its being fixed.
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

// ---------------------------------------------------------------- FieldHistory

FieldHistory::FieldHistory(QLineEdit* field, QObject* parent)
    : QObject(parent), m_field(field), m_line(field) {
    connect(field, &QLineEdit::textChanged, this, [this] { record(); });
    connect(field, &QLineEdit::cursorPositionChanged, this, [this] { record(); });
    connect(field, &QLineEdit::selectionChanged, this, [this] { record(); });
    start();
}

FieldHistory::FieldHistory(QPlainTextEdit* field, QObject* parent)
    : QObject(parent), m_field(field), m_plain(field) {
    connect(field, &QPlainTextEdit::textChanged, this, [this] { record(); });
    connect(field, &QPlainTextEdit::cursorPositionChanged, this, [this] { record(); });
    connect(field, &QPlainTextEdit::selectionChanged, this, [this] { record(); });
    start();
}

// Needs m_line or m_plain to be set, since value() reads through them. The value found here is the
// oldest one undo can return to.
void FieldHistory::start() {
    m_field->installEventFilter(this);
    m_history = TextHistory(value());
}

TextFieldValue FieldHistory::value() const {
    TextFieldValue v;
    if (m_line) {
        v.text = m_line->text();
        v.cursor = m_line->cursorPosition();
        v.selectionAnchor = v.cursor;
        if (m_line->hasSelectedText()) {
            const int start = m_line->selectionStart();
            const int end = m_line->selectionEnd();
            // QLineEdit reports the selection's ends in order, so the anchor is the end where the
            // cursor is not. With 2 to 5 selected and the cursor at 2, the anchor is 5.
            v.selectionAnchor = v.cursor == start ? end : start;
        }
    } else {
        v.text = m_plain->toPlainText();
        const QTextCursor cursor = m_plain->textCursor();
        v.cursor = cursor.position();
        v.selectionAnchor = cursor.anchor();
    }
    // The field's text does not contain the composed part, so this range tells where it is
    // displayed and may reach past the end of v.text.
    if (m_preeditLength > 0) {
        v.composingStart = v.cursor;
        v.composingEnd = v.cursor + m_preeditLength;
    }
    return v;
}

void FieldHistory::record() {
    // Half-composed text is not a value anyone wants back.
    if (m_applying || m_preeditLength > 0) return;
    m_history.record(value());
}

bool FieldHistory::undo() {
    if (m_history.index() == 0) return false;
    m_history.undo();
    apply(m_history.current());
    return true;
}

void FieldHistory::apply(const TextFieldValue& v) {
    // Set before endComposition(), because the events that sends can also make the field emit
    // signals.
    m_applying = true;
    endComposition();
    if (m_line) {
        // Equal text is left alone, so a step that only moved the cursor emits no text change.
        // setText() puts the cursor at the end, which is why the selection is restored afterwards.
        if (m_line->text() != v.text) m_line->setText(v.text);
        if (v.selectionAnchor != v.cursor) {
            // The length is negative when the cursor lies before the anchor: anchor 5 and cursor 2
            // give a start of 5 and a length of -3, which leaves the cursor at 2.
            m_line->setSelection(v.selectionAnchor, v.cursor - v.selectionAnchor);
        } else {
            m_line->setCursorPosition(v.cursor);
        }
    } else {
        if (m_plain->toPlainText() != v.text) m_plain->setPlainText(v.text);
        QTextCursor cursor(m_plain->document());
        const int last = int(v.text.size());
        // The first call moves anchor and cursor together; the second, with KeepAnchor, moves only
        // the cursor. Reversed, the selection's direction would be lost.
        cursor.setPosition(std::clamp(v.selectionAnchor, 0, last));
        cursor.setPosition(std::clamp(v.cursor, 0, last), QTextCursor::KeepAnchor);
        m_plain->setTextCursor(cursor);
    }
    m_applying = false;
}

void FieldHistory::endComposition() {
    if (m_preeditLength == 0) return;
    // The input method drops what it composes; the field shows no preedit.
    if (m_field->hasFocus()) QGuiApplication::inputMethod()->reset();
    m_preeditLength = 0;
    // An input method event with no preedit text removes the composition from display. Calling
    // event() directly bypasses the event filter, so this does not come back through
    // eventFilter().
    QInputMethodEvent clear;
    static_cast<QObject*>(m_field)->event(&clear);
}

bool FieldHistory::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_field || event->type() != QEvent::InputMethod) return false;
    auto* input = static_cast<QInputMethodEvent*>(event);
    // The field takes the event here, so that what it commits is recorded
    // once the composition is over, as one step.
    m_preeditLength = std::max(1, int(input->preeditString().size()));
    // m_preeditLength is at least 1 during this call, so even a plain commit stays out of record()
    // until the field has finished. The cast is needed because event() is protected in the field
    // classes but public in QObject; being virtual, it still runs the field's handler.
    static_cast<QObject*>(m_field)->event(event);
    m_preeditLength = int(input->preeditString().size());
    if (m_preeditLength == 0 && !m_applying) record();
    // The field has already handled the event; returning false would deliver it a second time and
    // insert the committed text twice.
    return true;
}

}  // namespace velmora
