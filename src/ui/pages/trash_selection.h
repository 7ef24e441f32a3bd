#pragma once

#include "core/domain/diary_entry.h"

#include <QList>
#include <QSet>
#include <QString>

namespace velmora {

// The entries ticked in the trash list, by id. Ids of entries that are no
// longer listed are dropped whenever the list is shown again.
class TrashSelection {
public:
    bool contains(const QString& id) const { return m_ids.contains(id); }
    int count() const { return int(m_ids.size()); }
    bool isEmpty() const { return m_ids.isEmpty(); }

    void set(const QString& id, bool selected);
    void clear() { m_ids.clear(); }
    void remove(const QList<DiaryEntry>& entries);
    // Keeps only the ids of the listed entries.
    void prune(const QList<DiaryEntry>& listed);

    // Every listed entry is selected (never for an empty list).
    bool coversAll(const QList<DiaryEntry>& listed) const;
    // Clears a selection that covers the list; otherwise selects every listed entry.
    void toggleAll(const QList<DiaryEntry>& listed);
    // The selected entries in list order.
    QList<DiaryEntry> selectedIn(const QList<DiaryEntry>& listed) const;

private:
    QSet<QString> m_ids;
};

}  // namespace velmora
