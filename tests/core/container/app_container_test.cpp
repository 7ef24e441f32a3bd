/*
 * Checks how a container builds, shares, invalidates and disposes what its providers make, and how
 * async state holders behave inside it. Plain services write to one global log when they are
 * created, disposed and destroyed, so tests can compare whole sequences of events. The remaining
 * providers make state holders: a counter with a value derived from it, a number that loads after
 * a timer, and one whose load waits for a future the test answers. Those async holders are steered
 * through static fields, because their factories take no arguments from the test.
 */
#include "core/container/app_container.h"

#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <QFuture>
#include <QPromise>
#include <QTimer>

#include "test_support.h"

using namespace velmora;

namespace {

std::vector<std::string> g_log;

// The destroy line appears only when the last shared pointer goes, so a test that expects it must
// first drop its own pointers.
struct Service {
    explicit Service(std::string n) : name(std::move(n)) { g_log.push_back("create " + name); }
    ~Service() { g_log.push_back("destroy " + name); }
    std::string name;
};

const Provider<Service> baseProvider("baseProvider", [](ProviderRef& ref) {
    ref.onDispose([] { g_log.push_back("dispose base"); });
    return std::make_shared<Service>("base");
});
// Uses watch, which ties this entry to the base: invalidating the base disposes the watcher too.
const Provider<Service> watcherProvider("watcherProvider", [](ProviderRef& ref) {
    auto base = ref.watch(baseProvider);
    ref.onDispose([] { g_log.push_back("dispose watcher"); });
    return std::make_shared<Service>("watcher of " + base->name);
});
// Uses read, which takes the base once without a tie, so this entry outlives an invalidated base.
// It registers no dispose hook and logs only its creation and destruction.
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
    // Looked at after the timer fires, not when the load starts, so it must keep its value until
    // the load has ended.
    static inline bool fail = false;

protected:
    QCoro::Task<int> build() override {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(10);
        // Suspends the load, so a test can see the loading state first. The timer lives in the
        // coroutine frame and outlasts the wait.
        co_await timer;
        if (fail) throw std::runtime_error("disk on fire");
        co_return 42;
    }
};
const Provider<SlowNumber> slowProvider("slowProvider",
                                        [](ProviderRef&) { return makeQObject<SlowNumber>(); });

// A holder whose first load waits until the test answers it.
class GatedNumber : public AsyncNotifier<int> {
public:
    static inline QFuture<int> answer;
    // Counts loads that got past their wait. Tests wait for it to reach 1 before they judge what a
    // late answer did to the state.
    static inline int loadsEnded = 0;
    // Stands for an operation that replaces the state, such as an optimistic update.
    void change(AsyncValue<int> state) { setState(std::move(state)); }

protected:
    QCoro::Task<int> build() override {
        // The local copy keeps this load on the future it began with, even when a later
        // GatedAnswer replaces the static one.
        QFuture<int> awaited = answer;
        const int value = co_await awaited;
        ++loadsEnded;
        co_return value;
    }
};
const Provider<GatedNumber> gatedProvider("gatedProvider",
                                          [](ProviderRef&) { return makeQObject<GatedNumber>(); });

// The answer every gated load waits for; answered at the latest when the test ends,
// so no load is left suspended.
class GatedAnswer {
public:
    GatedAnswer() {
        m_promise.start();
        GatedNumber::answer = m_promise.future();
        GatedNumber::loadsEnded = 0;
    }
    // Tests declare the answer before the container, so this runs after the container is
    // destroyed.
    ~GatedAnswer() { give(0); }
    void give(int value) {
        // Only the first call counts: after give(1), the destructor's give(0) does nothing.
        if (m_given) return;
        m_given = true;
        m_promise.addResult(value);
        m_promise.finish();
    }

private:
    QPromise<int> m_promise;
    bool m_given = false;
};

// Awaiting rethrows what the task threw, and its text is returned. Success gives a fixed text, so
// a comparison with an expected message fails readably.
template <class T>
std::string failureText(QCoro::Task<T> task) {
    try {
        test::await(std::move(task));
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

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
    // With these pointers still held, the watcher would survive the invalidation and its destroy
    // line would be missing below.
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
    // The base is created first because the watcher's factory asks for it. The reader still
    // exists, so it logs nothing.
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
    // The observer registered on the watcher only, yet hears once about the base it depends on.
    EXPECT_EQ(notified, 1);
    EXPECT_NE(container.read(watcherProvider).get(), old);
}

TEST_F(ContainerTest, DerivedValueFollowsTheStateItWatches) {
    AppContainer container;
    QObject receiver;
    int notified = 0;
    EXPECT_EQ(container.observe(doubledProvider, &receiver, [&] { ++notified; })->value(), 2);
    // The counter goes from 1 to 5, so the derived value goes from 2 to 10 with a single
    // notification.
    container.read(counterProvider)->setValue(5);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(container.read(doubledProvider)->value(), 10);
}

TEST_F(ContainerTest, DisposeClosesEverythingNewestFirst) {
    {
        AppContainer container;
        container.read(readerProvider);  // creates base, then reader
        // Reuses the base, so the creation order is base, reader, watcher and disposal must run
        // through it backwards.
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
    // The flag is static and outlives this test, so it is put back for whatever runs next.
    SlowNumber::fail = false;
}

TEST_F(ContainerTest, OverrideReplacesTheFactory) {
    AppContainer container;
    auto fake = std::make_shared<Service>("fake");
    // Set before the first read, so the watcher's factory receives the fake and no real base is
    // built.
    container.overrideWith(baseProvider, fake);
    EXPECT_EQ(container.read(watcherProvider)->name, "watcher of fake");
}

TEST_F(ContainerTest, WaitersWakeWithAnErrorWhenTheHolderIsDisposedBeforeItsValue) {
    enum class Disposal { invalidate, invalidateWhileHeld, disposeAll };
    for (Disposal disposal :
         {Disposal::invalidate, Disposal::invalidateWhileHeld, Disposal::disposeAll}) {
        GatedAnswer answer;
        AppContainer container;
        std::shared_ptr<GatedNumber> held = container.read(gatedProvider);
        auto waiting = held->future();
        // In the held case the test's pointer keeps the holder alive, so its destructor cannot be
        // what wakes the waiter.
        if (disposal != Disposal::invalidateWhileHeld) held.reset();
        if (disposal == Disposal::disposeAll) {
            container.dispose();
        } else {
            container.invalidate(gatedProvider);
        }
        // The gate is still closed here, so the error can only come from the disposal.
        const std::string text = failureText(std::move(waiting));
        EXPECT_NE(text.find("disposed before it was ready"), std::string::npos)
            << static_cast<int>(disposal) << ": " << text;
        answer.give(1);
        ASSERT_TRUE(test::waitUntil([] { return GatedNumber::loadsEnded == 1; }));
    }
}

TEST_F(ContainerTest, AChangeDuringTheFirstLoadIsNotOverwrittenByIt) {
    const AsyncValue<int> changes[] = {
        AsyncValue<int>::data(7),
        AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("write failed"))),
    };
    for (const auto& change : changes) {
        GatedAnswer answer;
        AppContainer container;
        auto holder = container.read(gatedProvider);
        auto waiting = holder->future();
        // The change arrives while the load is suspended. The load's later 1 must replace neither
        // the 7 nor the error, and the waiter gets the change as well.
        holder->change(change);
        answer.give(1);
        // Without this wait the checks could pass merely because the 1 had not arrived yet.
        ASSERT_TRUE(test::waitUntil([] { return GatedNumber::loadsEnded == 1; }));
        if (change.hasValue()) {
            EXPECT_EQ(holder->state().value(), 7);
            EXPECT_EQ(test::await(std::move(waiting)), 7);
        } else {
            EXPECT_EQ(holder->state().errorMessage(), QStringLiteral("write failed"));
            EXPECT_EQ(failureText(std::move(waiting)), "write failed");
        }
    }
}

TEST_F(ContainerTest, ALoadThatIsNotSupersededStillArrives) {
    GatedAnswer answer;
    AppContainer container;
    auto holder = container.read(gatedProvider);
    auto waiting = holder->future();
    answer.give(5);
    EXPECT_EQ(test::await(std::move(waiting)), 5);
    EXPECT_EQ(holder->state().value(), 5);
}
