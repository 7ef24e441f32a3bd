#include "core/search/entry_search.h"

#include "core/container/pool_job.h"
#include "core/search/search_index.h"

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace velmora {

namespace {

// Reading a row from the index costs some twenty times what scanning one text
// in memory does, so a word found in more than a sixteenth of the diary is
// answered sooner by the scan alone. Small diaries always ask the index.
int candidateLimit(const SearchCorpus& corpus) {
    return std::max(256, corpus.size() / 16);
}

}  // namespace

QList<int> findInCorpus(SearchIndex* index, const SearchCorpus& corpus, const SearchQuery& query,
                        bool trashed) {
    std::optional<QSet<QString>> candidates;
    const QStringList indexTerms = query.indexTerms();
    if (index && !indexTerms.isEmpty())
        candidates = index->candidates(indexTerms, trashed, candidateLimit(corpus));
    return corpus.match(query, candidates);
}

QCoro::Task<QList<int>> findEntries(std::shared_ptr<SearchIndex> index,
                                    std::shared_ptr<const SearchCorpus> corpus, SearchQuery query,
                                    bool trashed) {
    QFuture<QList<int>> finding = runOnPool<QList<int>>([index, corpus, query, trashed] {
        return findInCorpus(index.get(), *corpus, query, trashed);
    });
    co_return co_await finding;
}

QCoro::Task<std::shared_ptr<const SearchCorpus>> buildSearchCorpus(QList<DiaryEntry> entries) {
    QFuture<std::shared_ptr<const SearchCorpus>> building =
        runOnPool<std::shared_ptr<const SearchCorpus>>([entries] {
            return std::shared_ptr<const SearchCorpus>(std::make_shared<SearchCorpus>(entries));
        });
    co_return co_await building;
}

QCoro::Task<void> syncSearchIndex(std::shared_ptr<SearchIndex> index, QList<DiaryEntry> entries) {
    QFuture<void> syncing = runOnPool<void>([index, entries] {
        QList<SearchDocument> documents;
        documents.reserve(entries.size());
        for (const DiaryEntry& entry : entries) documents.append(SearchDocument::of(entry));
        index->sync(documents);
    });
    co_await syncing;
}

}  // namespace velmora
