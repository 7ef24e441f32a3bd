#include "core/container/app_container.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <QTimer>

#include "test_support.h"

using namespace velmora;

namespace {

std::vector<std::string> g_log;

struct Service {
    explicit Service(std::string n) : name(std::move(n)) { g_log.push_back("create " + name); }
    ~Service() { g_log.push_back("destroy " + name); }
    std::string name;
};

const Provider<Service> baseProvider("baseProvider", [](ProviderRef& ref) {
    ref.onDispose([] { g_log.push_back("dispose base"); });
    return std::make_shared<Service>("base");
});
const Provider<Service> watcherProvider("watcherProvider", [](ProviderRef& ref) {
    auto base = ref.watch(baseProvider);
    ref.onDispose([] { g_log.push_back("dispose watcher"); });
    return std::make_shared<Service>("watcher of " + base->name);
});
const Provider<Service> readerProvider("readerProvider", [](ProviderRef& ref) {
    auto base = ref.read(baseProvider);
    return std::make_shared<Service>("reader of " + base->name);
});

const Provider<StateValue<int>> counterProvider("counterProvider", [](ProviderRef&) {
    return makeQObject<StateValue<int>>(1);
});
const Provider<DerivedValue<int>> doubledProvider("doubledProvider", [](ProviderRef& ref) {
    return makeQObject<DerivedValue<int>>(ref.watch(counterProvider)->value() * 2);
});

class SlowNumber : public AsyncNotifier<int> {
public:
    static inline bool fail = false;

protected:
    QCoro::Task<int> build() override {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(10);
        co_await timer;
        if (fail) throw std::runtime_error("disk on fire");
        co_return 42;
    }
};
const Provider<SlowNumber> slowProvider("slowProvider",
                                        [](ProviderRef&) { return makeQObject<SlowNumber>(); });

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

}  // namespace

TEST_F(ContainerTest, CreatesEntriesLazilyAndOnce) {
    AppContainer container;
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(container.exists(baseProvider));
    auto first = container.read(baseProvider);
    auto second = container.read(baseProvider);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(g_log, std::vector<std::string>{"create base"});
}

TEST_F(ContainerTest, InvalidationRecreatesWatchersButNotReaders) {
    AppContainer container;
    auto watcher = container.read(watcherProvider);
    auto reader = container.read(readerProvider);
    watcher.reset();
    reader.reset();
    g_log.clear();

    container.invalidate(baseProvider);
    // The watcher goes first: it may still use the base while it is disposed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"dispose watcher", "destroy watcher of base",
                                               "dispose base", "destroy base"}));
    EXPECT_FALSE(container.exists(watcherProvider));
    EXPECT_TRUE(container.exists(readerProvider));

    g_log.clear();
    container.read(watcherProvider);
    EXPECT_EQ(g_log, (std::vector<std::string>{"create base", "create watcher of base"}));
}

TEST_F(ContainerTest, ObserversHearInvalidationAndRereadAFreshInstance) {
    AppContainer container;
    QObject receiver;
    int notified = 0;
    auto before = container.observe(watcherProvider, &receiver, [&] { ++notified; });
    const Service* old = before.get();
    before.reset();
    container.invalidate(baseProvider);
    EXPECT_EQ(notified, 1);
    EXPECT_NE(container.read(watcherProvider).get(), old);
}

TEST_F(ContainerTest, DerivedValueFollowsTheStateItWatches) {
    AppContainer container;
    QObject receiver;
    int notified = 0;
    EXPECT_EQ(container.observe(doubledProvider, &receiver, [&] { ++notified; })->value(), 2);
    container.read(counterProvider)->setValue(5);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(container.read(doubledProvider)->value(), 10);
}

TEST_F(ContainerTest, DisposeClosesEverythingNewestFirst) {
    {
        AppContainer container;
        container.read(readerProvider);  // creates base, then reader
        container.read(watcherProvider);
        g_log.clear();
        container.dispose();
        EXPECT_EQ(g_log, (std::vector<std::string>{"dispose watcher", "destroy watcher of base",
                                                   "destroy reader of base", "dispose base",
                                                   "destroy base"}));
        EXPECT_FALSE(container.exists(baseProvider));
    }
}

TEST_F(ContainerTest, AsyncHolderGoesFromLoadingToDataOrError) {
    for (bool fail : {false, true}) {
        SlowNumber::fail = fail;
        AppContainer container;
        auto holder = container.read(slowProvider);
        EXPECT_TRUE(holder->state().isLoading());
        ASSERT_TRUE(test::waitUntil([&] { return !holder->state().isLoading(); }));
        if (fail) {
            EXPECT_TRUE(holder->state().hasError());
            EXPECT_EQ(holder->state().errorMessage(), QStringLiteral("disk on fire"));
        } else {
            EXPECT_EQ(holder->state().value(), 42);
        }
    }
    SlowNumber::fail = false;
}

TEST_F(ContainerTest, OverrideReplacesTheFactory) {
    AppContainer container;
    auto fake = std::make_shared<Service>("fake");
    container.overrideWith(baseProvider, fake);
    EXPECT_EQ(container.read(watcherProvider)->name, "watcher of fake");
}
