#include "core/search/search_document.h"

#include "core/localization/app_strings.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

QString moodText(const DiaryMood& mood) {
    static const AppStrings chinese{QLocale(QLocale::Chinese, QLocale::China)};
    static const AppStrings english{QLocale(QLocale::English, QLocale::UnitedStates)};
    QStringList parts{mood.emoji.trimmed(), chinese.moodLabel(mood)};
    const QString other = english.moodLabel(mood);
    if (!parts.contains(other)) parts.append(other);
    return parts.join(u'\n');
}

}  // namespace

SearchDocument SearchDocument::of(const DiaryEntry& entry) {
    SearchDocument doc;
    doc.id = entry.id;
    doc.trashed = entry.isTrashed();
    doc.title = entry.title;
    doc.content = entry.content;
    QStringList tags;
    for (const QString& tag : entry.tags) tags.append(tag.startsWith(u'#') ? tag : u'#' + tag);
    doc.tags = tags.join(u'\n');
    doc.place = entry.location.value_or(QString());
    doc.mood = moodText(entry.mood);
    if (entry.aiAnalysis) {
        QStringList ai{entry.aiAnalysis->overviewText};
        if (entry.aiAnalysis->emotionalSupportText)
            ai.append(*entry.aiAnalysis->emotionalSupportText);
        if (entry.aiAnalysis->questionSuggestionText)
            ai.append(*entry.aiAnalysis->questionSuggestionText);
        doc.ai = ai.join(u'\n');
    }
    return doc;
}

QByteArray SearchDocument::fingerprint() const {
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(trashed ? "T" : "A");
    // Lengths first, so moving text from one field to the next changes it.
    for (const QString* field : {&title, &content, &tags, &place, &mood, &ai}) {
        const QByteArray bytes = field->toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result().toHex();
}

QString SearchDocument::foldedText() const {
    return QStringList{title, content, tags, place, mood, ai}.join(u'\n').toCaseFolded();
}

SearchCorpus::SearchCorpus(const QList<DiaryEntry>& entries) {
    m_ids.reserve(entries.size());
    m_positionOfId.reserve(entries.size());
    m_starts.reserve(entries.size() + 1);
    QStringList texts;
    texts.reserve(entries.size());
    qsizetype length = 0;
    for (const DiaryEntry& entry : entries) {
        const SearchDocument doc = SearchDocument::of(entry);
        m_positionOfId.insert(doc.id, int(m_ids.size()));
        m_ids.append(doc.id);
        texts.append(doc.foldedText());
        length += texts.last().size() + 1;
    }
    // One buffer for all: a word is looked for across the whole diary in one
    // sweep, and a hit skips the rest of its entry.
    m_text.reserve(length);
    for (const QString& text : std::as_const(texts)) {
        m_starts.append(m_text.size());
        m_text += text;
        m_text += QChar(u'\n');
    }
    m_starts.append(m_text.size());
    m_frequency.assign(0x10000, 0);
    for (const QChar c : std::as_const(m_text)) ++m_frequency[c.unicode()];
}

qsizetype SearchCorpus::find(const QString& term, qsizetype from, qsizetype to) const {
    // The plain string search walks a rolling hash over every character.
    // Instead the word's rarest character is found by the vectorised character
    // search, and only its hits are compared in full: few for "weekend"'s
    // "k", where its "w" and "e" would stop at every other word.
    qsizetype pivot = 0;
    for (qsizetype i = 1; i < term.size(); ++i) {
        if (m_frequency[term[i].unicode()] < m_frequency[term[pivot].unicode()]) pivot = i;
    }
    const QChar rare = term[pivot];
    const qsizetype length = term.size();
    // A range shorter than the word (an entry the index named) holds none.
    if (to - from < length) return -1;
    const QStringView text = QStringView(m_text).first(to - (length - 1 - pivot));
    const char16_t* data = reinterpret_cast<const char16_t*>(m_text.constData());
    const char16_t* word = reinterpret_cast<const char16_t*>(term.constData());
    for (qsizetype at = from + pivot; at + length - pivot <= to;) {
        at = text.indexOf(rare, at);
        if (at < 0) return -1;
        const qsizetype start = at - pivot;
        if (std::equal(word, word + length, data + start)) return start;
        ++at;
    }
    return -1;
}

int SearchCorpus::entryAt(qsizetype position) const {
    return int(std::upper_bound(m_starts.cbegin(), m_starts.cend(), position) - m_starts.cbegin()) -
           1;
}

bool SearchCorpus::entryHolds(int index, const QString& term) const {
    return find(term, m_starts[index], m_starts[index + 1] - 1) >= 0;
}

QList<int> SearchCorpus::match(const SearchQuery& query,
                               const std::optional<QSet<QString>>& candidates) const {
    QList<int> found;
    if (query.isEmpty()) {
        for (int i = 0; i < size(); ++i) found.append(i);
        return found;
    }
    if (candidates && candidates->isEmpty()) return found;
    // The longest word is likely the rarest: it makes the first cut.
    QStringList terms = query.terms;
    std::stable_sort(terms.begin(), terms.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    auto holdsTheRest = [&](int i) {
        return std::all_of(terms.cbegin() + 1, terms.cend(),
                           [&](const QString& t) { return entryHolds(i, t); });
    };
    if (candidates) {
        for (const QString& id : *candidates) {
            const int i = m_positionOfId.value(id, -1);
            if (i >= 0 && entryHolds(i, terms.front()) && holdsTheRest(i)) found.append(i);
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    const qsizetype end = m_text.size();
    for (qsizetype at = find(terms.front(), 0, end); at >= 0;) {
        const int i = entryAt(at);
        // A word never holds the line break that ends each entry's text, so a
        // hit lies inside one entry.
        if (holdsTheRest(i)) found.append(i);
        at = find(terms.front(), m_starts[i + 1], end);
    }
    return found;
}

QList<QPair<int, int>> searchMatchRanges(const QString& text, const QStringList& terms) {
    QList<QPair<int, int>> ranges;
    for (const QString& term : terms) {
        if (term.isEmpty()) continue;
        for (qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(term, at + term.size(), Qt::CaseInsensitive)) {
            ranges.append({int(at), int(term.size())});
        }
    }
    std::sort(ranges.begin(), ranges.end());
    QList<QPair<int, int>> merged;
    for (const auto& r : ranges) {
        if (!merged.isEmpty() && r.first <= merged.last().first + merged.last().second) {
            const int end =
                std::max(merged.last().first + merged.last().second, r.first + r.second);
            merged.last().second = end - merged.last().first;
        } else {
            merged.append(r);
        }
    }
    return merged;
}

QString searchExcerpt(const QString& text, const QStringList& terms, int lead) {
    qsizetype first = -1;
    for (const QString& term : terms) {
        if (term.isEmpty()) continue;
        const qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive);
        if (at >= 0 && (first < 0 || at < first)) first = at;
    }
    if (first <= lead) return text;
    qsizetype start = first - lead / 3;
    // Back to the start of a word when one begins shortly before.
    for (qsizetype i = start; i > start - 12 && i > 0; --i) {
        if (text[i - 1].isSpace()) {
            start = i;
            break;
        }
    }
    if (text[start].isLowSurrogate()) --start;
    return QStringLiteral("…") + text.mid(start);
}

}  // namespace velmora
