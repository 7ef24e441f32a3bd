/*
 * Holds the created instances as a graph with edges in both directions, written by addDependency
 * and removed by disposeEntry. A state change disposes the entries that watch the changed one but
 * keeps that one, while invalidate disposes both. Signals go out after that pass is finished, so
 * an observer that reads the entry again does not meet a half-removed graph.
 */
#include "core/container/app_container.h"

#include <QAbstractEventDispatcher>
#include <algorithm>

namespace velmora {

namespace detail {
void deleteQObjectSafely(QObject* object) {
    if (!object) return;
    object->disconnect();
    QThread* thread = object->thread();
    // A deferred delete needs a running event loop in this thread. With none, as after exec() has
    // returned, the object is deleted at once.
    if (QCoreApplication::instance() && thread == QThread::currentThread() &&
        thread->loopLevel() > 0) {
        object->deleteLater();
    } else {
        delete object;
    }
}
}  // namespace detail

AppContainer::AppContainer(QObject* parent) : QObject(parent) {}

AppContainer::~AppContainer() {
    dispose();
}

bool AppContainer::exists(const ProviderBase& provider) const {
    return m_entries.count(&provider) > 0;
}

EntryNotifier* AppContainer::notifier(const ProviderBase& provider) {
    auto& n = m_notifiers[&provider];
    if (!n) n = new EntryNotifier(this);
    return n;
}

void AppContainer::registerInstance(const ProviderBase& provider, std::shared_ptr<void> instance,
                                    StateHolderBase* holder,
                                    std::vector<std::function<void()>> disposers) {
    Entry entry;
    entry.instance = std::move(instance);
    entry.holder = holder;
    entry.disposers = std::move(disposers);
    // Dependencies a factory watches are registered before it returns, so they get lower numbers,
    // and disposing from the highest down ends the users first.
    entry.sequence = ++m_sequence;
    if (holder) {
        const ProviderBase* key = &provider;
        entry.holderConnection = QObject::connect(holder, &StateHolderBase::stateChanged, this,
                                                  [this, key] { entryChanged(*key); });
    }
    // Dependencies recorded while the factory ran were stored in a placeholder.
    if (auto pending = m_entries.find(&provider); pending != m_entries.end()) {
        entry.dependencies = std::move(pending->second.dependencies);
        entry.dependents = std::move(pending->second.dependents);
    }
    m_entries[&provider] = std::move(entry);
}

void AppContainer::addDependency(const ProviderBase& provider, const ProviderBase* dependent) {
    if (!dependent) return;
    m_entries[&provider].dependents.insert(dependent);
    // The dependent is still being created; its placeholder keeps the edge.
    m_entries[dependent].dependencies.insert(&provider);
}

void AppContainer::entryChanged(const ProviderBase& provider) {
    auto found = m_entries.find(&provider);
    if (found == m_entries.end()) return;
    // A copy, because disposeEntry removes each dependent from the stored set.
    const auto dependents = found->second.dependents;
    std::vector<const ProviderBase*> disposed;
    for (const auto* d : dependents) disposeEntry(*d, disposed);
    Q_EMIT notifier(provider)->changed();
    for (const auto* d : disposed) Q_EMIT notifier(*d)->invalidated();
}

void AppContainer::invalidate(const ProviderBase& provider) {
    std::vector<const ProviderBase*> disposed;
    disposeEntry(provider, disposed);
    for (const auto* d : disposed) Q_EMIT notifier(*d)->invalidated();
}

void AppContainer::disposeEntry(const ProviderBase& provider,
                                std::vector<const ProviderBase*>& disposed) {
    auto found = m_entries.find(&provider);
    if (found == m_entries.end() || !found->second.instance) {
        // An entry without an instance is a placeholder. While its factory runs it must stay, as
        // it holds the edges registerInstance will take over.
        if (found != m_entries.end() && !m_creating.count(&provider)) m_entries.erase(found);
        return;
    }
    // Entries that watch this one go first: they may still use it while they
    // are disposed.
    const auto dependents = found->second.dependents;
    for (const auto* d : dependents) disposeEntry(*d, disposed);

    // Looked up again, since disposing the dependents ran their cleanup actions, which may have
    // removed this entry.
    found = m_entries.find(&provider);
    if (found == m_entries.end()) return;
    Entry entry = std::move(found->second);
    // Out of the map before its own cleanup runs, so a nested call for the same provider finds
    // nothing to dispose twice.
    m_entries.erase(found);
    for (const auto* dep : entry.dependencies) {
        if (auto d = m_entries.find(dep); d != m_entries.end())
            d->second.dependents.erase(&provider);
    }
    // Cut first, so a state change during onDisposed() does not reach entryChanged.
    QObject::disconnect(entry.holderConnection);
    if (entry.holder) entry.holder->onDisposed();
    for (auto& action : entry.disposers) action();
    entry.instance.reset();
    disposed.push_back(&provider);
}

void AppContainer::dispose() {
    if (m_disposing) return;
    m_disposing = true;
    std::vector<std::pair<quint64, const ProviderBase*>> order;
    for (const auto& [key, entry] : m_entries) {
        if (entry.instance) order.emplace_back(entry.sequence, key);
    }
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<const ProviderBase*> disposed;
    // An entry already disposed as a dependent is no longer in the map and is skipped. No
    // invalidated signals are sent from here.
    for (const auto& [seq, key] : order) disposeEntry(*key, disposed);
    m_entries.clear();
    m_disposing = false;
}

}  // namespace velmora
