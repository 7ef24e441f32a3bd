#pragma once

#include "core/container/state_holder.h"

#include <QObject>
#include <QThread>
#include <QCoreApplication>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

namespace velmora {

class AppContainer;
class ProviderRef;

// Identity of a container entry. Entries are compared by address, so each
// provider is one global object.
class ProviderBase {
public:
    explicit ProviderBase(const char* name) : m_name(name) {}
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;
    const char* name() const { return m_name; }

private:
    const char* m_name;
};

template <class T>
class Provider : public ProviderBase {
public:
    using Factory = std::function<std::shared_ptr<T>(ProviderRef&)>;
    Provider(const char* name, Factory factory) : ProviderBase(name), m_factory(std::move(factory)) {}
    const Factory& factory() const { return m_factory; }

private:
    Factory m_factory;
};

// Stable per-entry signal source: it outlives the instances of its entry, so
// observers stay connected across invalidation.
class EntryNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // The instance's value changed.
    void changed();
    // The instance was disposed; the next use creates a new one.
    void invalidated();
};

namespace detail {
// QObjects may be disposed from inside one of their own slots, so they are
// deleted on the next turn of the event loop while one runs.
void deleteQObjectSafely(QObject* object);
}  // namespace detail

// Handed to factories: watch() makes the new entry depend on another one (it is
// recreated when that one changes or is invalidated); read() does not.
class ProviderRef {
public:
    template <class T>
    std::shared_ptr<T> watch(const Provider<T>& provider);
    template <class T>
    std::shared_ptr<T> read(const Provider<T>& provider);
    void onDispose(std::function<void()> action) { m_disposers.push_back(std::move(action)); }
    AppContainer& container() { return m_container; }

private:
    friend class AppContainer;
    ProviderRef(AppContainer& container, const ProviderBase& owner)
        : m_container(container), m_owner(owner) {}
    AppContainer& m_container;
    const ProviderBase& m_owner;
    std::vector<std::function<void()>> m_disposers;
};

// The one registry of services and state holders for a run.
class AppContainer : public QObject {
    Q_OBJECT
public:
    explicit AppContainer(QObject* parent = nullptr);
    ~AppContainer() override;

    // Gives the current instance, creating it on first use.
    template <class T>
    std::shared_ptr<T> read(const Provider<T>& provider);

    // Like read(), and calls onChange (with receiver as context) whenever the
    // entry's value changes or the entry is invalidated.
    template <class T>
    std::shared_ptr<T> observe(const Provider<T>& provider, QObject* receiver,
                               std::function<void()> onChange);

    // Disposes the current instance (and every entry that watches it); the
    // next use creates a fresh one.
    void invalidate(const ProviderBase& provider);

    // Replaces an entry's factory result; for tests.
    template <class T>
    void overrideWith(const Provider<T>& provider, std::shared_ptr<T> instance);

    bool exists(const ProviderBase& provider) const;
    EntryNotifier* notifier(const ProviderBase& provider);

    // Disposes every created entry, newest first.
    void dispose();

private:
    struct Entry {
        std::shared_ptr<void> instance;
        QPointer<StateHolderBase> holder;
        QMetaObject::Connection holderConnection;
        std::vector<std::function<void()>> disposers;
        std::set<const ProviderBase*> dependencies;
        std::set<const ProviderBase*> dependents;
        quint64 sequence = 0;
    };

    template <class T>
    std::shared_ptr<T> obtain(const Provider<T>& provider, const ProviderBase* dependent);
    void registerInstance(const ProviderBase& provider, std::shared_ptr<void> instance,
                          StateHolderBase* holder, std::vector<std::function<void()>> disposers);
    void addDependency(const ProviderBase& provider, const ProviderBase* dependent);
    void entryChanged(const ProviderBase& provider);
    void disposeEntry(const ProviderBase& provider, std::vector<const ProviderBase*>& disposed);

    std::map<const ProviderBase*, Entry> m_entries;
    std::map<const ProviderBase*, EntryNotifier*> m_notifiers;
    std::map<const ProviderBase*, std::shared_ptr<void>> m_overrides;
    std::set<const ProviderBase*> m_creating;
    quint64 m_sequence = 0;
    bool m_disposing = false;

    friend class ProviderRef;
};

template <class T>
std::shared_ptr<T> ProviderRef::watch(const Provider<T>& provider) {
    return m_container.obtain(provider, &m_owner);
}

template <class T>
std::shared_ptr<T> ProviderRef::read(const Provider<T>& provider) {
    return m_container.obtain(provider, nullptr);
}

template <class T>
std::shared_ptr<T> AppContainer::read(const Provider<T>& provider) {
    return obtain(provider, nullptr);
}

template <class T>
std::shared_ptr<T> AppContainer::observe(const Provider<T>& provider, QObject* receiver,
                                         std::function<void()> onChange) {
    auto* n = notifier(provider);
    QObject::connect(n, &EntryNotifier::changed, receiver, onChange);
    QObject::connect(n, &EntryNotifier::invalidated, receiver, onChange);
    return obtain(provider, nullptr);
}

template <class T>
void AppContainer::overrideWith(const Provider<T>& provider, std::shared_ptr<T> instance) {
    m_overrides[&provider] = std::static_pointer_cast<void>(std::move(instance));
}

template <class T>
std::shared_ptr<T> AppContainer::obtain(const Provider<T>& provider, const ProviderBase* dependent) {
    auto found = m_entries.find(&provider);
    if (found == m_entries.end() || !found->second.instance) {
        if (m_creating.count(&provider)) {
            throw std::logic_error(std::string("dependency cycle at ") + provider.name());
        }
        std::shared_ptr<T> instance;
        std::vector<std::function<void()>> disposers;
        if (auto o = m_overrides.find(&provider); o != m_overrides.end()) {
            instance = std::static_pointer_cast<T>(o->second);
        } else {
            m_creating.insert(&provider);
            ProviderRef ref(*this, provider);
            try {
                instance = provider.factory()(ref);
            } catch (...) {
                m_creating.erase(&provider);
                throw;
            }
            m_creating.erase(&provider);
            disposers = std::move(ref.m_disposers);
        }
        StateHolderBase* holder = nullptr;
        if constexpr (std::is_base_of_v<StateHolderBase, T>) holder = instance.get();
        registerInstance(provider, std::static_pointer_cast<void>(instance), holder,
                         std::move(disposers));
        addDependency(provider, dependent);
        if (holder) holder->start();
        return instance;
    }
    addDependency(provider, dependent);
    return std::static_pointer_cast<T>(found->second.instance);
}

// Creates a QObject-derived instance whose deletion is safe from its own slots.
template <class T, class... Args>
std::shared_ptr<T> makeQObject(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...),
                              [](T* object) { detail::deleteQObjectSafely(object); });
}

}  // namespace velmora
