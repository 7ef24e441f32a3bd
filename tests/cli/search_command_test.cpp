/*
 * Runs the search command of the real program on a small diary and holds its output against that
 * of list. SearchHome gives the diary its own HOME, and listLinesOf picks from list the lines of
 * the entries that should match, so the expected text follows the format and order of list without
 * being spelled out. The first test covers queries, the second the trash and a search index that
 * has been deleted or overwritten.
 */
#include "program_runner.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

using namespace velmora;
using Json = nlohmann::ordered_json;

namespace {

// A diary of its own, so the other tests' entries stay out of the results.
class SearchHome {
public:
    SearchHome() : m_path(test::homePath() + QStringLiteral("/search-home")) {
        QDir().mkpath(m_path);
    }

    test::ProgramRun run(const QStringList& arguments) const {
        return test::runInHome(m_path, arguments);
    }

    // Returns the new entry's id as printed by add; the tests use it to name the expected matches.
    QString added(const QStringList& arguments) const {
        const test::ProgramRun add = run(QStringList{QStringLiteral("add")} + arguments);
        EXPECT_EQ(add.status, 0) << add.err.toStdString();
        return add.out.trimmed();
    }

    // Output lines of a successful run.
    QStringList lines(const QStringList& arguments) const {
        const test::ProgramRun r = run(arguments);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString indexPath() const { return m_path + "/Documents/velmora/db/search-index.db"; }

private:
    QString m_path;
};

// The lines of `list` (or `list --trash`) for these ids, in list order.
QStringList listLinesOf(const SearchHome& home, const QStringList& ids, bool trash = false) {
    // The order of ids plays no part: the lines come out as list prints them. No ids gives an
    // empty list, which is what a query without matches must print.
    QStringList arguments{QStringLiteral("list")};
    if (trash) arguments << QStringLiteral("--trash");
    QStringList picked;
    for (const QString& line : home.lines(arguments)) {
        if (ids.contains(line.section(QLatin1Char('\t'), 0, 0))) picked << line;
    }
    return picked;
}

TEST(SearchCommand, PrintsMatchesAsListDoesInBothFormsAndTakesTheQueryLiterally) {
    const SearchHome home;
    const QString rain =
        home.added({"--title", "雨天读书", "--content", "在图书馆读书。Reading all day.", "--tag",
                    "读书", "--location", "杭州西湖"});
    const QString kyoto = home.added(
        {"--title", "Trip to Kyoto", "--content", "\"Best\" day*ever - truly.", "--tag", "旅行"});
    const QString nara =
        home.added({"--title", "Trip to Nara", "--content", "Deer NEAR the park."});
    ASSERT_FALSE(rain.isEmpty());

    struct Case {
        QStringList words;
        QStringList ids;
    };
    // Words given apart or in one argument mean the same, and all of them must match: "rain" with
    // "kyoto" finds nothing although Kyoto is there. Quotes, stars and brackets are plain text, so
    // "day*" finds "day*ever" but "NEAR(deer" finds nothing. The first "--" ends the options,
    // which lets "-" pass as a word.
    const std::vector<Case> cases = {
        {{"读书"}, {rain}},        {{"图书馆"}, {rain}},
        {{"TRIP"}, {kyoto, nara}}, {{"trip", "kyoto"}, {kyoto}},
        {{"trip kyoto"}, {kyoto}}, {{"#旅行"}, {kyoto}},
        {{"西湖"}, {rain}},        {{"\"best\""}, {kyoto}},
        {{"day*"}, {kyoto}},       {{"--", "-", "truly"}, {kyoto}},
        {{"NEAR(deer"}, {}},       {{"near"}, {nara}},
        {{"rain", "kyoto"}, {}},
    };
    for (const Case& c : cases) {
        const QString label = c.words.join(' ');
        EXPECT_EQ(home.lines(QStringList{"search"} + c.words), listLinesOf(home, c.ids))
            << label.toStdString();
    }

    const test::ProgramRun json = home.run({"search", "trip", "--json"});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const Json found = Json::parse(json.out.toStdString());
    const Json listed = Json::parse(home.run({"list", "--json"}).out.toStdString());
    // Built by filtering the JSON of list, so the order and every field of the matches must agree
    // with it.
    Json expected = Json::array();
    for (const Json& entry : listed) {
        const QString id = QString::fromStdString(entry["id"].get<std::string>());
        if (id == kyoto || id == nara) expected.push_back(entry);
    }
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(QFile::exists(home.indexPath()));
}

TEST(SearchCommand, SearchesTheTrashApartAndOutlivesALostOrDamagedIndex) {
    const SearchHome home;
    const QString id = home.added({"--title", "Lantern festival", "--content", "灯笼"});
    ASSERT_EQ(home.run({"trash", id}).status, 0);
    // Once in the trash, an entry is found only with --trash.
    EXPECT_TRUE(home.lines({"search", "lantern"}).isEmpty());
    EXPECT_EQ(home.lines({"search", "lantern", "--trash"}), listLinesOf(home, {id}, true));

    // The index can be made again from the diary: the search must still find the entry and leave a
    // new index file behind.
    QFile::remove(home.indexPath());
    EXPECT_EQ(home.lines({"search", "lantern", "--trash"}), listLinesOf(home, {id}, true));
    EXPECT_TRUE(QFile::exists(home.indexPath()));

    {
        QFile file(home.indexPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is no longer a database at all. The block closes it, so the bytes are on disk
        // before the program opens it.
        file.write(QByteArray(8192, 'x'));
    }
    EXPECT_EQ(home.lines({"search", "灯笼", "--trash"}), listLinesOf(home, {id}, true));
    // A second search after the damage, now for a word of the title, shows that the index works
    // again and not just for one query.
    EXPECT_EQ(home.lines({"search", "festival", "--trash"}), listLinesOf(home, {id}, true));

    const test::ProgramRun none = home.run({"search"});
    // A search without words is a usage error, not a search that matches everything.
    EXPECT_EQ(none.status, 2);
}

}  // namespace
