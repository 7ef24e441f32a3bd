#pragma once

#include "core/domain/diary_entry.h"
#include "core/search/search_document.h"
#include "core/search/search_query.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace velmora {

class SearchIndex;

// Positions in the corpus of the entries holding every word of the query.
// Words of three characters or more are asked of the index first (when there
// is one that can answer); short words, words found in much of the diary and
// an index that cannot answer fall back to scanning the texts. Blocks; never
// throws for any query text.
QList<int> findInCorpus(SearchIndex* index, const SearchCorpus& corpus, const SearchQuery& query,
                        bool trashed);

// The same on the thread pool, so typing never waits for it.
QCoro::Task<QList<int>> findEntries(std::shared_ptr<SearchIndex> index,
                                    std::shared_ptr<const SearchCorpus> corpus, SearchQuery query,
                                    bool trashed);
// Folds the texts of the entries on the thread pool.
QCoro::Task<std::shared_ptr<const SearchCorpus>> buildSearchCorpus(QList<DiaryEntry> entries);
// Brings the index to these entries (active and trashed) on the thread pool.
QCoro::Task<void> syncSearchIndex(std::shared_ptr<SearchIndex> index, QList<DiaryEntry> entries);

}  // namespace velmora
