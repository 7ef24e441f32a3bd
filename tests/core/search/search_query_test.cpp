#include "core/search/search_query.h"
#include "core/search/entry_search.h"
#include "core/search/search_document.h"
#include "core/search/search_index.h"

#include "search_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct QueryCase {
    const char* name;
    QString query;
    QStringList ids;
};

const std::vector<QueryCase>& queryCases() {
    static const std::vector<QueryCase> cases = {
        {"two_character_chinese", "读书", {"rain"}},
        {"one_character_chinese", "雨", {"rain"}},
        {"three_character_chinese", "图书馆", {"rain"}},
        {"english_in_other_case", "KYOTO", {"trip"}},
        {"english_lower_case_in_title", "trip to", {"trip"}},
        {"tag_with_hash", "#旅行", {"trip"}},
        {"tag_with_hash_and_dash", "#work-log", {"work"}},
        {"place_short", "西湖", {"rain"}},
        {"place_long", "杭州西湖", {"rain"}},
        {"words_in_two_fields", "雨天 murakami", {"rain"}},
        {"long_and_short_words_in_two_fields", "kamo 旅行", {"trip"}},
        {"every_word_must_match", "kyoto 读书", {}},
        {"mood_name_in_chinese", "难过", {"rain"}},
        {"mood_name_in_english", "happy", {"trip"}},
        {"ai_overview", "高效", {"work"}},
        {"ai_support_text", "rest well", {"work"}},
        {"quoted_word", "\"Best\"", {"trip"}},
        {"lone_quote", "\"", {"trip"}},
        {"unbalanced_quote", "\"best", {"trip"}},
        {"quote_not_in_text", "\"kyoto\"", {}},
        {"star_inside", "day*ever", {"trip"}},
        {"star_at_end", "day*", {"trip"}},
        {"star_as_prefix_syntax", "wal*", {}},
        {"lone_star", "*", {"trip"}},
        {"dash_word", "- truly", {"trip"}},
        {"dash_glued", "-truly", {}},
        {"near_keyword", "NEAR", {"work"}},
        {"near_call", "NEAR(kyoto", {}},
        {"and_with_parentheses", "AND (finally)", {"work"}},
        {"or_keyword_literal", "kyoto OR murakami", {}},
        {"column_filter_literal", "title:kyoto", {}},
        {"caret_literal", "^trip", {}},
        {"empty", "", {"rain", "trip", "work"}},
        {"blank", "  \u3000 ", {"rain", "trip", "work"}},
    };
    return cases;
}

class SearchQueryTest : public ::testing::TestWithParam<QueryCase> {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        index = new SearchIndex(folder->filePath("search-index.db"));
        QList<SearchDocument> docs;
        for (const DiaryEntry& e : test::mixedSearchEntries()) docs << SearchDocument::of(e);
        index->sync(docs);
    }
    static void TearDownTestSuite() {
        delete index;
        delete folder;
    }

    static QStringList idsOf(const SearchCorpus& corpus, const QList<int>& positions) {
        QStringList ids;
        for (int at : positions) ids << corpus.idAt(at);
        return ids;
    }

    static QTemporaryDir* folder;
    static SearchIndex* index;
};

QTemporaryDir* SearchQueryTest::folder = nullptr;
SearchIndex* SearchQueryTest::index = nullptr;

TEST_P(SearchQueryTest, IndexAndPlainScanFindTheSameEntries) {
    const QueryCase& c = GetParam();
    const SearchCorpus corpus(test::mixedSearchEntries());
    const SearchQuery query = SearchQuery::parse(c.query);
    EXPECT_EQ(idsOf(corpus, findInCorpus(index, corpus, query, false)), c.ids) << c.name;
    EXPECT_EQ(idsOf(corpus, findInCorpus(nullptr, corpus, query, false)), c.ids) << c.name;
}

TEST_P(SearchQueryTest, IndexAnswersLongWordsWithoutAnError) {
    const SearchQuery query = SearchQuery::parse(GetParam().query);
    // Queries of short words alone never reach the index.
    if (query.indexTerms().isEmpty()) return;
    const auto candidates = index->candidates(query.indexTerms(), false);
    ASSERT_TRUE(candidates.has_value()) << GetParam().name;
    // Only short words are left to the scan, so for long words alone the
    // index's answer is the result.
    if (!query.hasShortTerms()) {
        QStringList ids(candidates->begin(), candidates->end());
        ids.sort();
        QStringList expected = GetParam().ids;
        expected.sort();
        EXPECT_EQ(ids, expected) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(Queries, SearchQueryTest, ::testing::ValuesIn(queryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchQuery, WordsAreFoldedSplitAtAnySpaceAndKeptOnce) {
    const SearchQuery query = SearchQuery::parse(" Kyoto\u3000kyoto 读书\t😄x ");
    EXPECT_EQ(query.terms, (QStringList{"kyoto", "读书", "😄x"}));
    EXPECT_EQ(query.indexTerms(), QStringList{"kyoto"});
    EXPECT_TRUE(query.hasShortTerms());
}

TEST(SearchQuery, IndexExpressionQuotesEveryWordAndDoublesQuotes) {
    EXPECT_EQ(ftsMatchExpression({"a\"b", "NEAR(", "x*"}), "\"a\"\"b\" \"NEAR(\" \"x*\"");
}

TEST(SearchMatchRanges, FindsEveryOccurrenceInAnyCaseAndMergesOverlaps) {
    using Ranges = QList<QPair<int, int>>;
    EXPECT_EQ(searchMatchRanges("Kyoto kyoto", {"kyoto"}), (Ranges{{0, 5}, {6, 5}}));
    EXPECT_EQ(searchMatchRanges("读书读书", {"书读", "读书"}), (Ranges{{0, 4}}));
    EXPECT_TRUE(searchMatchRanges("abc", {"x"}).isEmpty());
}

TEST(SearchCorpus, CandidatesFromAnIndexBehindAreCheckedAgainstTheTexts) {
    const SearchCorpus corpus(test::mixedSearchEntries());
    // An index a step behind still names "rain" for a word it no longer holds.
    const QList<int> found =
        corpus.match(SearchQuery::parse("kyoto"), QSet<QString>{"rain", "trip"});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(corpus.idAt(found[0]), "trip");
}

TEST(SearchCorpus, WordsAreFoundWhereverTheyStandAndNeverAcrossTwoEntries) {
    auto entry = [](QString id, QString title, QString content, QString ai = {}) {
        DiaryEntry e;
        e.id = std::move(id);
        e.title = std::move(title);
        e.content = std::move(content);
        if (!ai.isEmpty()) e.aiAnalysis = DiaryEntryAiAnalysis{ai};
        return e;
    };
    // The texts lie one after another in one buffer: the end of one entry
    // (its AI text) and the start of the next (its title) must not make a
    // word, and a rare letter's first place need not be where the word is.
    const SearchCorpus corpus({entry("a", "abc", "jq wjqz", "ends vvx"), entry("b", "yyz", "kkk"),
                               entry("c", "", "zzzzjq"), entry("d", "jjj", "")});
    struct Case {
        const char* query;
        QStringList ids;
    };
    const Case cases[] = {
        {"abc", {"a"}},    // the very first characters
        {"wjqz", {"a"}},   // after a false hit of its rarest letter
        {"vvxyyz", {}},    // the end of one entry and the start of the next
        {"vvx", {"a"}},    // the end of an entry's text
        {"jjj", {"d"}},    // the title of the last entry
        {"zjq", {"c"}},    // within a run of the same letter
        {"zz jq", {"c"}},  // two words, both in one entry
        {"kkk jq", {}},    // two words in two entries
    };
    for (const Case& c : cases) {
        QStringList ids;
        for (int at : corpus.match(SearchQuery::parse(c.query))) ids << corpus.idAt(at);
        EXPECT_EQ(ids, c.ids) << c.query;
    }
    // The index may name an entry whose whole text is shorter than the word.
    const SearchCorpus first({entry("s", "ab", ""), entry("t", "abcdefghijklmn", "")});
    QStringList ids;
    for (int at : first.match(SearchQuery::parse("bcdefghijklm"), QSet<QString>{"s", "t"}))
        ids << first.idAt(at);
    EXPECT_EQ(ids, QStringList{"t"});
}

}  // namespace
