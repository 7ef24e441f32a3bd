/*
 * Splits typed text into case-folded words, sorts out by length which of them a trigram index can
 * answer, and quotes words for an FTS5 MATCH.
 */
#include "core/search/search_query.h"

namespace velmora {

namespace {

constexpr int kTrigram = 3;

}  // namespace

SearchQuery SearchQuery::parse(const QString& text) {
    SearchQuery query;
    QString word;
    auto flush = [&] {
        if (word.isEmpty()) return;
        const QString folded = word.toCaseFolded();
        // Compared after folding, so "Trip trip" yields one term.
        if (!query.terms.contains(folded)) query.terms.append(folded);
        word.clear();
    };
    // QChar::isSpace also splits at the ideographic space of Chinese input.
    for (const QChar c : text) {
        if (c.isSpace()) {
            flush();
        } else {
            word.append(c);
        }
    }
    // The last word has no space after it to end it.
    flush();
    return query;
}

QStringList SearchQuery::indexTerms() const {
    QStringList long_;
    for (const QString& term : terms) {
        if (searchTermLength(term) >= kTrigram) long_.append(term);
    }
    return long_;
}

bool SearchQuery::hasShortTerms() const {
    for (const QString& term : terms) {
        if (searchTermLength(term) < kTrigram) return true;
    }
    return false;
}

int searchTermLength(const QString& term) {
    int count = 0;
    for (int i = 0; i < term.size(); ++i) {
        // A surrogate pair counts once: an emoji of two UTF-16 units has length 1, so it is too
        // short for the index.
        if (term[i].isHighSurrogate() && i + 1 < term.size() && term[i + 1].isLowSurrogate()) ++i;
        ++count;
    }
    return count;
}

QString ftsMatchExpression(const QStringList& terms) {
    QStringList quoted;
    for (QString term : terms) {
        // Inside an FTS5 string a doubled quote is a literal one: a"b becomes "a""b".
        term.replace(u'"', QStringLiteral("\"\""));
        quoted.append(u'"' + term + u'"');
    }
    // Strings side by side are all required (FTS5's implicit AND).
    return quoted.join(u' ');
}

}  // namespace velmora
