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
    m_texts.reserve(entries.size());
    for (const DiaryEntry& entry : entries) {
        const SearchDocument doc = SearchDocument::of(entry);
        m_ids.append(doc.id);
        m_texts.append(doc.foldedText());
    }
}

QList<int> SearchCorpus::match(const SearchQuery& query,
                               const std::optional<QSet<QString>>& candidates) const {
    QList<int> found;
    if (query.isEmpty()) {
        for (int i = 0; i < size(); ++i) found.append(i);
        return found;
    }
    if (candidates && candidates->isEmpty()) return found;
    for (int i = 0; i < size(); ++i) {
        if (candidates && !candidates->contains(m_ids[i])) continue;
        const QString& text = m_texts[i];
        const bool all = std::all_of(query.terms.begin(), query.terms.end(), [&](const QString& t) {
            return text.contains(t, Qt::CaseSensitive);
        });
        if (all) found.append(i);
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
