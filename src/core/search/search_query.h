#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// What the user typed into a search field, taken apart into words. Every word
// is plain text: nothing in it is read as index syntax.
struct SearchQuery {
    // Case-folded, without duplicates, in the order typed.
    QStringList terms;

    static SearchQuery parse(const QString& text);
    bool isEmpty() const { return terms.isEmpty(); }
    // Words the trigram index can answer: three characters or more.
    QStringList indexTerms() const;
    // Whether some word is too short for the index and needs the plain scan.
    bool hasShortTerms() const;
};

// Characters as the index counts them (code points, not UTF-16 units).
int searchTermLength(const QString& term);
// The words as one FTS5 expression that finds rows holding every word
// literally: each word becomes a quoted string with its quotes doubled.
QString ftsMatchExpression(const QStringList& terms);

}  // namespace velmora
