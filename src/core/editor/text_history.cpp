/*
 * Keeps the values of a text field in a deque with an index on the current one. record() drops
 * undone steps, then merges or appends; undo() only moves the index; trim() enforces the bounds.
 * m_units follows the text length of all kept steps and must change with every push and pop.
 */
#include "core/editor/text_history.h"

namespace velmora {

TextHistory::TextHistory(TextFieldValue initial) {
    m_units = initial.text.size();
    m_steps.push_back({std::move(initial), false});
}

void TextHistory::record(const TextFieldValue& value) {
    if (value == current()) return;
    // With five steps and index 2, the last two go. The current step is then the last one, which
    // the use of back() below relies on.
    while (m_steps.size() > m_index + 1) {
        m_units -= m_steps.back().value.text.size();
        m_steps.pop_back();
    }
    const bool selectionOnly = value.sameTextAs(current());
    if (selectionOnly && m_steps.back().selectionOnly) {
        // The step before a run of cursor moves stays reachable; the moves
        // in between do not need to be.
        m_steps.back().value = value;
        return;
    }
    m_units += value.text.size();
    m_steps.push_back({value, selectionOnly});
    m_index = m_steps.size() - 1;
    trim();
}

bool TextHistory::undo() {
    if (m_index == 0) return false;
    --m_index;
    return true;
}

void TextHistory::trim() {
    // Two steps always stay, so one undo remains even when a single text exceeds maxUnits.
    // record() has just set the index to the last step, so it cannot drop below zero here.
    while (m_steps.size() > 2 &&
           (m_steps.size() > std::size_t(maxSteps) || m_units > maxUnits)) {
        m_units -= m_steps.front().value.text.size();
        m_steps.pop_front();
        --m_index;
    }
}

}  // namespace velmora
