// Search over a large diary of mixed Chinese and English text (default 10,000
// entries): building the index from nothing, one keystroke's query to the
// results painted on the home page for a word of three or more characters and
// for a two-character one, the first painted list while the index is built,
// and the index file's size beside the diary file's.
//
//   bench_search [entries]      (default 10000)

#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_database.h"
#include "core/platform/memory_allocator.h"
#include "core/search/entry_search.h"
#include "core/search/search_index.h"
#include "core/search/search_index_controller.h"
#include "core/search/search_providers.h"
#include "support/bench_run.h"
#include "support/diary_fixture.h"
#include "support/paint_watch.h"
#include "ui/pages/home_page.h"
#include "ui/pages/home_search_field.h"
#include "ui/widgets/virtual_entry_list.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

// Words of one to three characters, also used as tags. The queries timed in main are taken from
// these three lists, so in a large diary they find real matches; a word changed here should be
// changed there too.
const QStringList kChinese = {
    "今天", "早上", "下午", "晚上",   "读书", "下雨", "朋友", "咖啡", "工作",   "旅行",
    "家人", "散步", "电影", "音乐",   "跑步", "做饭", "周末", "公园", "图书馆", "地铁",
    "同事", "会议", "项目", "天气",   "心情", "安静", "开心", "疲惫", "窗外",   "阳光",
    "夜里", "梦见", "小猫", "花园",   "海边", "山上", "火车", "城市", "老师",   "学生",
    "考试", "写字", "画画", "旧照片", "回忆", "计划", "明天", "昨天", "白鹭",   "湖边",
    "春天", "秋天", "冬天", "夏天",   "雪",   "风",   "雨",   "茶",   "书",     "路"};
const QStringList kEnglish = {
    "morning", "coffee",  "meeting", "river",    "walk",    "train",    "book",   "garden",
    "friend",  "family",  "project", "deadline", "weekend", "sunset",   "quiet",  "happy",
    "tired",   "music",   "movie",   "running",  "cooking", "rain",     "snow",   "city",
    "museum",  "lecture", "exam",    "letter",   "photo",   "memory",   "plan",   "tomorrow",
    "Kyoto",   "Berlin",  "Paris",   "Lisbon",   "ocean",   "mountain", "bridge", "market",
    "cat",     "dog",     "bike",    "tea",      "window",  "night",    "dream",  "light"};
const QStringList kPlaces = {"杭州西湖", "北京朝阳", "上海静安", "Kyoto",     "Berlin Mitte",
                             "Lisbon",   "成都",     "深圳南山", "Paris 11e", "大理古城"};

// About 60 of 100 words are Chinese. An English word gets a space before it, a Chinese one only
// one time in four, so "coffee" followed by 书 mostly gives "coffee书", a change of script without a
// gap. One word in twelve is followed by a full stop of its own script. An added or removed random
// draw changes all text generated after it.
QString words(QRandomGenerator& random, int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        const bool chinese = random.bounded(100) < 60;
        const QStringList& list = chinese ? kChinese : kEnglish;
        const QString word = list[random.bounded(int(list.size()))];
        if (!text.isEmpty() && (!chinese || random.bounded(4) == 0)) text += u' ';
        text += word;
        if (random.bounded(12) == 0) text += chinese ? u'。' : u'.';
    }
    return text;
}

QList<DiaryEntry> mixedEntries(int count) {
    // The fixed seed gives the same texts on each run, which keeps figures comparable. Entries are
    // drawn one after another from a single stream, so a diary of 20,000 begins with the same
    // texts as one of 10,000.
    QRandomGenerator random(20261215);
    QList<DiaryEntry> entries;
    entries.reserve(count);
    const qint64 start = QDateTime(QDate(2016, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        DiaryEntry e;
        // The entry number in hexadecimal, padded with zeros, fills both ends of a UUID-shaped id:
        // entry 255 becomes 000000ff-0000-4000-8000-0000000000ff. Ids are therefore unique and the
        // same on each run.
        e.id = QStringLiteral("%1-0000-4000-8000-%2")
                   .arg(i, 8, 16, QLatin1Char('0'))
                   .arg(i, 12, 16, QLatin1Char('0'));
        // bounded(n) yields 0 to n - 1, so a title has 2 to 4 words and the content 60 to 179.
        e.title = words(random, 2 + random.bounded(3));
        e.content = words(random, 60 + random.bounded(120));
        e.mood = DiaryMood::defaults()[random.bounded(5)];
        // One entry every eight hours, three a day, so 10,000 entries cover a little over nine
        // years. The 64-bit cast keeps the milliseconds from overflowing.
        e.createdAt = QDateTime::fromMSecsSinceEpoch(start + qint64(i) * 8 * 3600 * 1000);
        // Two entries in three get a place; the others leave it unset.
        if (random.bounded(3) > 0) e.location = kPlaces[random.bounded(int(kPlaces.size()))];
        // None to three tags, drawn independently, so an entry may carry the same tag twice.
        for (int t = random.bounded(4); t > 0; --t) {
            e.tags << u'#' + kChinese[random.bounded(int(kChinese.size()))];
        }
        // Three entries in ten carry AI texts, which adds their words to the searchable text.
        if (random.bounded(10) < 3) {
            DiaryEntryAiAnalysis ai;
            ai.overviewText = words(random, 20);
            ai.emotionalSupportText = words(random, 12);
            e.aiAnalysis = ai;
        }
        entries << e;
    }
    return entries;
}

// Takes the values by copy because sorting reorders them. With an even count it returns the upper
// of the two middle values, so of ten times the sixth smallest; an empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString ms(double value) {
    return QString::number(value, 'f', value < 10 ? 2 : 1) + QStringLiteral(" ms");
}

// Divides by 1024 * 1024, so 5,242,880 bytes read "5.0 MB".
QString mb(qint64 bytes) {
    return QString::number(bytes / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

// One tab-separated line that starts with ROW. The caller decides ok, and figures without a budget
// pass "-" and true.
void row(const QString& figure, int entries, const QString& value, const QString& floor,
         const QString& budget, bool ok) {
    std::printf("ROW\t%s\t%d\t%s\t%s\t%s\t%s\n", qPrintable(figure), entries, qPrintable(value),
                qPrintable(floor), qPrintable(budget), ok ? "ok" : "MISS");
}

// In WAL mode, recent commits can still be in the -wal file and not in the database itself, so
// both are counted. A missing file has size 0.
qint64 fileSize(const QString& path) {
    qint64 size = 0;
    for (const char* suffix : {"", "-wal"}) size += QFileInfo(path + suffix).size();
    return size;
}

// The time from creating the home page to its first painted list.
double firstPaintedList(std::unique_ptr<HomePage>& page, AppContainer& container) {
    QElapsedTimer timer;
    timer.start();
    // The clock is already running, so building the page counts. The page is stored in the
    // caller's pointer and outlives this call; it also keeps a pointer to the container, which
    // must outlive it in turn.
    page = std::make_unique<HomePage>(PageContext{&container, nullptr, {}});
    page->resize(1400, 900);
    page->show();
    VirtualEntryList* list = page->homeList()->list();
    bench::PaintWatch watch(list->viewport());
    // A paint alone is not enough, as the list could be painted before it has entries: it must
    // also be visible and show at least one card. The diary therefore needs an entry, which main
    // ensures by raising the count to at least 1.
    bench::waitUntil([&] {
        return page->homeList()->isVisible() && !list->visibleCards().isEmpty() && watch.painted;
    });
    return timer.nsecsElapsed() / 1e6;
}

// Both lists get one value for each query, in the order of the queries.
struct KeystrokeTimes {
    std::vector<double> ui;    // typed -> results painted
    std::vector<double> core;  // the query alone, on this thread
};

// Each query typed as the last keystroke of a word, until the list that shows
// its results has been painted.
KeystrokeTimes timeQueries(HomePage& page, const std::shared_ptr<SearchIndex>& index,
                           const std::shared_ptr<const SearchCorpus>& corpus,
                           const QStringList& queries) {
    KeystrokeTimes times;
    HomeList* home = page.homeList();
    bench::PaintWatch watch(home->list()->viewport());
    for (const QString& query : queries) {
        const QStringList terms = SearchQuery::parse(query).terms;
        // The text as it stood one keystroke earlier: 图书 for 图书馆, 读 for 读书.
        const QString before = query.left(query.size() - 1);
        const QStringList beforeTerms = SearchQuery::parse(before).terms;
        home->searchField()->setText(before);
        // The earlier text must have been applied in full before the clock starts, or its late
        // results would mix with those of the query. When it parses to no terms, the list is
        // expected not to be searching at all.
        bench::waitUntil([&] {
            return home->highlightTerms() == beforeTerms &&
                   home->isSearching() == !beforeTerms.isEmpty();
        });
        // Whatever the first change left to paint is painted first.
        watch.painted = false;
        // There may be nothing left to paint, so this wait has a limit.
        bench::waitUntil([&] { return watch.painted; }, 200);
        bool applied = false;
        // Runs whenever the list applies a search. Only results for the full query count,
        // recognised by their highlighted terms, and clearing the paint flag at that moment means
        // that only a paint made after the results arrived ends the measurement.
        auto connection = QObject::connect(home, &HomeList::searchApplied, home, [&] {
            applied = home->highlightTerms() == terms;
            watch.painted = false;
        });
        QElapsedTimer t;
        t.start();
        // Stands for the last keystroke. Whatever the page does between the change of text and the
        // painted list is in the figure, any waiting included.
        home->searchField()->setText(query);
        bench::waitUntil([&] { return applied && watch.painted; });
        times.ui.push_back(t.nsecsElapsed() / 1e6);
        // The lambda refers to variables of this round of the loop, so it must be disconnected
        // before they go out of scope.
        QObject::disconnect(connection);

        // The same query without the page, parsing included and its result dropped. The gap
        // between this and the time above is what the page adds.
        QElapsedTimer c;
        c.start();
        findInCorpus(index.get(), *corpus, SearchQuery::parse(query), false);
        times.core.push_back(c.nsecsElapsed() / 1e6);
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, since an empty diary would have no
    // list to wait for.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A window's update is painted at once rather than after the platform's
    // default idle wait of 5 ms, as a screen ready for the next frame would.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    configureMemoryAllocator();  // as the program's main does
    QApplication app(argc, argv);
    const QString home = bench::makeTempHome();
    bench::useHome(home);

    // One list feeds the diary, the plain table, the index and the corpus for the bare queries, so
    // all the figures speak of the same texts.
    const QList<DiaryEntry> entries = mixedEntries(count);
    {
        // Written and closed before the page's container opens the diary.
        DiaryDatabase database;
        database.insertEntries(entries).waitForFinished();
        database.close().waitForFinished();
    }
    // Asked for only after useHome, so that both paths belong to the temp home.
    const QString diaryPath = DiaryDatabase::defaultPath();
    const QString indexPath = SearchIndex::defaultPath();

    // Index from nothing, beside its floor: the same texts into a plain table.
    double plainMs = 0;
    {
        SQLite::Database db((home + "/plain.db").toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
        db.exec("CREATE TABLE docs (title, content, tags, place, mood, ai);");
        // The clock starts once the table exists. Turning entries into search documents falls
        // inside it, as it does for the index below, so the two differ only in how the texts are
        // stored.
        QElapsedTimer t;
        t.start();
        // A single transaction for all rows: without it SQLite would commit after each insert, and
        // the floor would measure commits instead of writing texts. The commit is timed as well.
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO docs VALUES (?, ?, ?, ?, ?, ?);");
        for (const DiaryEntry& e : entries) {
            const SearchDocument d = SearchDocument::of(e);
            // A statement that has run must be reset before it can take new values.
            insert.reset();
            // SQLite numbers its parameters from 1. The order of the fields follows the columns of
            // the table.
            int i = 1;
            for (const QString* f : {&d.title, &d.content, &d.tags, &d.place, &d.mood, &d.ai})
                insert.bind(i++, f->toStdString());
            insert.exec();
        }
        transaction.commit();
        plainMs = t.nsecsElapsed() / 1e6;
    }
    double buildMs = 0;
    {
        QFile::remove(indexPath);
        // Opened before the clock starts, so the figure holds the conversion of the entries and
        // sync(), not the opening of the file. The end of the block closes the index before its
        // size is read.
        SearchIndex index(indexPath);
        QElapsedTimer t;
        t.start();
        QList<SearchDocument> docs;
        for (const DiaryEntry& e : entries) docs << SearchDocument::of(e);
        index.sync(docs);
        buildMs = t.nsecsElapsed() / 1e6;
    }
    // Taken now, while the index holds exactly this diary and no page has used either file.
    const qint64 indexBytes = fileSize(indexPath);
    const qint64 diaryBytes = fileSize(diaryPath);

    // First painted list with the index current, then with none: the build
    // waits for the list and runs off the UI thread.
    double paintCurrentMs = 0;
    double paintBuildingMs = 0;
    double indexReadyMs = 0;
    {
        AppContainer container;
        std::unique_ptr<HomePage> page;
        firstPaintedList(page, container);  // warms the file cache and fonts
        // The page goes before the container it points to; each start below keeps this order.
        page.reset();
        container.dispose();
    }
    {
        AppContainer container;
        std::unique_ptr<HomePage> page;
        paintCurrentMs = firstPaintedList(page, container);
        auto controller = container.read(searchIndexControllerProvider);
        // Lets the controller finish an update before this start is torn down, so its background
        // work does not reach into the next measurement.
        bench::waitUntil([&] { return controller->updates() > 0; });
        page.reset();
        container.dispose();
    }
    // All three files have to go, because a -wal or -shm left behind belongs to the deleted
    // database and not to a new one. The container that used the index has been disposed by now.
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(indexPath + suffix);
    // Not in a block like the two before, because the keystrokes below go on with this page and
    // container. The page is declared second, so it is also destroyed first.
    AppContainer container;
    std::unique_ptr<HomePage> page;
    QElapsedTimer sinceStart;
    sinceStart.start();
    paintBuildingMs = firstPaintedList(page, container);
    auto controller = container.read(searchIndexControllerProvider);
    // The keystrokes must meet a finished index. The time is counted from the creation of the
    // page, so it contains the first painted list as well.
    bench::waitUntil([&] { return controller->isCurrent(); });
    indexReadyMs = sinceStart.nsecsElapsed() / 1e6;

    // Keystrokes through the page, after a first query folded the texts.
    auto index = controller->index();
    QElapsedTimer firstQuery;
    firstQuery.start();
    // No word in the lists begins with 馆, so the generated texts cannot contain this query. It is
    // there for the one-time work of a first search, which would otherwise fall on the first timed
    // keystroke.
    page->homeList()->searchField()->setText(QStringLiteral("咖啡馆"));
    bench::waitUntil([&] { return page->homeList()->isSearching(); });
    const double firstQueryMs = firstQuery.nsecsElapsed() / 1e6;
    // A corpus of its own for the bare queries, built outside any clock.
    const auto corpus = std::make_shared<const SearchCorpus>(entries);
    // Ten queries, among them one with two words, where the last keystroke completes 朋友 after
    // "coffee".
    const KeystrokeTimes long_ =
        timeQueries(*page, index, corpus,
                    {"图书馆", "museum", "旧照片", "weekend", "Kyoto", "杭州西湖", "deadline",
                     "sunset", "coffee 朋友", "mountain"});
    const KeystrokeTimes short_ = timeQueries(
        *page, index, corpus,
        {"读书", "下雨", "朋友", "咖啡", "周末", "夜里", "阳光", "小猫", "白鹭", "湖边"});
    page->homeList()->searchField()->clear();

    std::printf("entries: %d (mixed Chinese and English)\n", count);
    std::printf(
        "index built from nothing:            %.1f ms (plain table of the same texts %.1f ms)\n",
        buildMs, plainMs);
    std::printf("index file %s beside the diary file %s\n", qPrintable(mb(indexBytes)),
                qPrintable(mb(diaryBytes)));
    std::printf("first painted list, index current:   %.1f ms\n", paintCurrentMs);
    std::printf("first painted list, index building:  %.1f ms (index current after %.1f ms)\n",
                paintBuildingMs, indexReadyMs);
    std::printf("first query after the list (folds the texts): %.1f ms\n", firstQueryMs);
    // The longest time is read through max_element, which needs at least one value; both query
    // lists above are fixed and not empty.
    std::printf("keystroke, 3+ characters: median %.2f ms, longest %.2f ms (query alone %.2f ms)\n",
                median(long_.ui), *std::max_element(long_.ui.begin(), long_.ui.end()),
                median(long_.core));
    std::printf("keystroke, 2 characters:  median %.2f ms, longest %.2f ms (scan alone %.2f ms)\n",
                median(short_.ui), *std::max_element(short_.ui.begin(), short_.ui.end()),
                median(short_.core));

    constexpr double kQueryBudget = 30;
    row("search index build from nothing", count, ms(buildMs), ms(plainMs) + " plain table", "-",
        true);
    row("search index file size", count, mb(indexBytes), mb(diaryBytes) + " diary file", "-", true);
    // The slowest of the ten keystrokes is held against the budget, not the median, so a single
    // slow one is enough for a MISS. Exactly 30 ms is a MISS too.
    const double longWorst = *std::max_element(long_.ui.begin(), long_.ui.end());
    const double shortWorst = *std::max_element(short_.ui.begin(), short_.ui.end());
    row("search keystroke to results, 3+ chars (longest of 10)", count, ms(longWorst),
        ms(median(long_.core)) + " query alone", ms(kQueryBudget), longWorst < kQueryBudget);
    row("search keystroke to results, 2 chars (longest of 10)", count, ms(shortWorst),
        ms(median(short_.core)) + " scan alone", ms(kQueryBudget), shortWorst < kQueryBudget);
    // Within 15% (and 20 ms of noise) of the start with an index already current.
    const double paintBudget = std::max(paintCurrentMs * 1.15, paintCurrentMs + 20);
    // The larger of the two allowances applies: a start of 100 ms may grow to 120 (115 by
    // percentage), one of 200 ms to 230 (220 by the fixed 20). The fixed part decides below about
    // 133 ms.
    row("first painted list while the index builds", count, ms(paintBuildingMs),
        ms(paintCurrentMs) + " index current", ms(paintBudget), paintBuildingMs <= paintBudget);

    // Page first, then container, and the home last, since the diary and the index in use lie
    // inside it.
    page.reset();
    container.dispose();
    bench::removeHome(home);
    return 0;
}
