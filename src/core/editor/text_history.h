#pragma once

#include <QString>

#include <deque>

namespace velmora {

// The whole editing value of a text field: the text, the selection (anchor and
// cursor, so its direction is kept) and the range an input method is still
// composing. Two values are equal only when all of it is.
struct TextFieldValue {
    QString text;
    int selectionAnchor = 0;
    int cursor = 0;
    int composingStart = -1;
    int composingEnd = -1;

    bool sameTextAs(const TextFieldValue& other) const {
        return text == other.text && composingStart == other.composingStart &&
               composingEnd == other.composingEnd;
    }
    friend bool operator==(const TextFieldValue&, const TextFieldValue&) = default;
};

// The undo steps of one field. Changes after the current step are dropped by a
// new change. Runs of selection-only steps collapse into one, and the oldest
// steps go once the history passes its bounds, so holding an arrow key or
// typing for hours in a long entry does not grow memory without end.
class TextHistory {
public:
    static constexpr int maxSteps = 400;
    // UTF-16 units over all kept values.
    static constexpr qsizetype maxUnits = 8 * 1024 * 1024;

    explicit TextHistory(TextFieldValue initial = {});

    // Records a change of the field; a value equal to the current one is
    // ignored.
    void record(const TextFieldValue& value);
    // Steps back; false when already at the oldest kept value.
    bool undo();
    const TextFieldValue& current() const { return m_steps[m_index].value; }
    int size() const { return int(m_steps.size()); }
    int index() const { return int(m_index); }

private:
    struct Step {
        TextFieldValue value;
        // The step changed nothing but the selection of the one before it.
        bool selectionOnly = false;
    };
    void trim();

    std::deque<Step> m_steps;
    std::size_t m_index = 0;
    qsizetype m_units = 0;
};

}  // namespace velmora
