#pragma once

#include "core/domain/diary_entry.h"
#include "core/search/search_query.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

namespace velmora {

// The searchable texts of one entry, as the index stores them.
struct SearchDocument {
    QString id;
    bool trashed = false;
    QString title;
    QString content;
    // Every tag with its "#", so "#trip" finds the tag trip.
    QString tags;
    QString place;
    // The mood's emoji and its name in both languages.
    QString mood;
    // The AI overview and the texts of support that came with it.
    QString ai;

    static SearchDocument of(const DiaryEntry& entry);
    // Changes whenever any text above or the trash state does.
    QByteArray fingerprint() const;
    // The texts joined by line breaks (no word crosses one), case-folded.
    QString foldedText() const;
};

// The folded texts of a list of entries, kept in memory so a keystroke's
// query scans them without folding again. Built off the UI thread.
class SearchCorpus {
public:
    explicit SearchCorpus(const QList<DiaryEntry>& entries);

    int size() const { return int(m_ids.size()); }
    const QString& idAt(int index) const { return m_ids[index]; }
    // Positions (in list order) of the entries holding every word. With
    // candidates, only those ids are looked at: the index proposes, the
    // texts decide, so an index a step behind never shows a wrong match.
    QList<int> match(const SearchQuery& query,
                     const std::optional<QSet<QString>>& candidates = std::nullopt) const;

private:
    // Where term starts in [from, to) of the joined texts, or -1.
    qsizetype find(const QString& term, qsizetype from, qsizetype to) const;
    int entryAt(qsizetype position) const;
    bool entryHolds(int index, const QString& term) const;

    QVector<QString> m_ids;
    QHash<QString, int> m_positionOfId;
    // How often each UTF-16 unit occurs in the texts.
    std::vector<int> m_frequency;
    // The folded texts one after another, each ended by a line break, and
    // where each begins (one more for the end).
    QString m_text;
    QVector<qsizetype> m_starts;
};

// Where the words occur in a text shown to the user, as (start, length),
// sorted and merged, for painting highlights.
QList<QPair<int, int>> searchMatchRanges(const QString& text, const QStringList& terms);
// The text to show as an excerpt: from the start, or, when the first match lies
// further than `lead` characters in, from a little before it after an ellipsis,
// so the match is in the lines shown.
QString searchExcerpt(const QString& text, const QStringList& terms, int lead = 40);

}  // namespace velmora
