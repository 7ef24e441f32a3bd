/*
 * Keeps the ticked trash entries as a set of ids, so a selection outlives a reload of the list,
 * and matches lists against it by id alone.
 */
#include "ui/pages/trash_selection.h"

#include <algorithm>

namespace velmora {

void TrashSelection::set(const QString& id, bool selected) {
    if (selected) {
        m_ids.insert(id);
    } else {
        m_ids.remove(id);
    }
}

void TrashSelection::remove(const QList<DiaryEntry>& entries) {
    for (const DiaryEntry& entry : entries) m_ids.remove(entry.id);
}

void TrashSelection::prune(const QList<DiaryEntry>& listed) {
    if (m_ids.isEmpty()) return;
    // An intersection: with a, b and c ticked and only b and d listed, just b remains.
    QSet<QString> kept;
    for (const DiaryEntry& entry : listed) {
        if (m_ids.contains(entry.id)) kept.insert(entry.id);
    }
    m_ids = std::move(kept);
}

bool TrashSelection::coversAll(const QList<DiaryEntry>& listed) const {
    return !listed.isEmpty() &&
           std::all_of(listed.begin(), listed.end(),
                       [this](const DiaryEntry& e) { return m_ids.contains(e.id); });
}

void TrashSelection::toggleAll(const QList<DiaryEntry>& listed) {
    // A partly ticked list is completed first and cleared by the next call; clearing also drops
    // ids outside the list.
    if (coversAll(listed)) {
        m_ids.clear();
        return;
    }
    for (const DiaryEntry& entry : listed) m_ids.insert(entry.id);
}

QList<DiaryEntry> TrashSelection::selectedIn(const QList<DiaryEntry>& listed) const {
    QList<DiaryEntry> selected;
    for (const DiaryEntry& entry : listed) {
        if (m_ids.contains(entry.id)) selected << entry;
    }
    return selected;
}

}  // namespace velmora
