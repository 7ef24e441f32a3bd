/*
 * Turns a location into a chain of matches, builds their pages and keeps them as a stack whose
 * last entry is the current page. go() replaces the whole stack, push() adds one entry and waits
 * as a coroutine for its result, and pop() removes the top and ends that wait; maybePop() asks the
 * page's guard first. The view is made on first demand, and until then the stack changes without
 * transitions. An entry's page can be null, so it is checked before use.
 */
#include "kit/app_router.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QResizeEvent>
#include <QUrl>
#include <QVariantAnimation>

#include <algorithm>

#include <qcoro/qcorosignal.h>

namespace velmora {

RouteTransitionTiming transitionTiming(RouteTransition transition) {
    // In order: forward and reverse time in milliseconds, the opacity at the far end, and the
    // slide as a fraction of the view's size. A y of 0.018 in a view 600 high is 10.8, rounded to
    // 11 pixels.
    switch (transition) {
        case RouteTransition::section:
            return {180, 140, 0.76, QPointF(0.0, 0.018)};
        case RouteTransition::detail:
            return {220, 170, 0.7, QPointF(0.015, 0.02)};
    }
    return {180, 140, 0.76, QPointF(0.0, 0.018)};
}

// Shared by the stack entry and the push() that waits on it, so the result outlives the popped
// entry. Being a QObject declared in a source file, it needs the moc include at the end.
struct AppRouter::Completion : QObject {
    Q_OBJECT
public:
    std::any result;
    bool finished = false;
Q_SIGNALS:
    void done();
};

// Hosts the pages on top of one another and runs the transitions.
class RouterView : public QWidget {
    static constexpr const char* kTransitionName = "route-transition";

public:
    explicit RouterView(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("page-stack"));
    }

    // setParent() hides a widget, so show() has to follow it. Raising puts the page added last on
    // top, which makes the order of calls the stacking order.
    void addPage(QWidget* page) {
        page->setParent(this);
        page->setGeometry(rect());
        page->show();
        page->raise();
    }

    // Brings a page in (forward) or takes it out (reverse); `after` runs when done.
    // A transition still running on the page stops first, without its `after`.
    void animate(QWidget* page, RouteTransition kind, bool forward, std::function<void()> after) {
        stopTransition(page);
        const RouteTransitionTiming timing = transitionTiming(kind);
        auto* effect = new QGraphicsOpacityEffect(page);
        page->setGraphicsEffect(effect);
        auto* anim = new QVariantAnimation(page);
        anim->setObjectName(QLatin1String(kTransitionName));
        anim->setDuration(forward ? timing.forwardMs : timing.reverseMs);
        anim->setEasingCurve(forward ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
        anim->setStartValue(forward ? 0.0 : 1.0);
        anim->setEndValue(forward ? 1.0 : 0.0);
        QPointer<QWidget> target(page);
        // t is 1 for a page in place and 0 for one that is away. For a section halfway in, opacity
        // is 0.76 + 0.24 × 0.5 = 0.88 and half the slide is left.
        auto apply = [this, target, timing](qreal t) {
            if (!target) return;
            if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(target->graphicsEffect())) {
                e->setOpacity(timing.opacityFrom + (1.0 - timing.opacityFrom) * t);
            }
            const QPoint offset(qRound(timing.slideFrom.x() * width() * (1 - t)),
                                qRound(timing.slideFrom.y() * height() * (1 - t)));
            target->move(offset);
        };
        // Sets the first state before the animation starts, so the page is not painted once at
        // full strength and in its final place.
        apply(forward ? 0.0 : 1.0);
        connect(anim, &QVariantAnimation::valueChanged, page,
                [apply](const QVariant& v) { apply(v.toReal()); });
        connect(anim, &QVariantAnimation::finished, page, [target, after = std::move(after)] {
            if (target) {
                target->setGraphicsEffect(nullptr);
                target->move(0, 0);
            }
            if (after) after();
        });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // Stopping does not finish: the stopped transition's `after` never runs.
    static void stopTransition(QWidget* page) {
        // Searches direct children by name, so animations inside the page's own widgets are left
        // alone.
        const auto running = page->findChildren<QVariantAnimation*>(QLatin1String(kTransitionName),
                                                                    Qt::FindDirectChildrenOnly);
        for (QVariantAnimation* anim : running) anim->stop();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Hidden pages are resized too, so they fit when shown again. A page in mid-slide jumps to
        // the origin until its next animation step moves it.
        for (QObject* child : children()) {
            if (auto* w = qobject_cast<QWidget*>(child)) w->setGeometry(rect());
        }
    }
};

AppRouter::AppRouter(AppContainer* container, std::vector<RouteDefinition> routes,
                     PageBuilder errorPage)
    : m_container(container), m_routes(std::move(routes)), m_errorPage(std::move(errorPage)) {}

AppRouter::~AppRouter() {
    // Ends each pending push() with an empty result, so no caller is left waiting for a router
    // that is gone.
    for (Entry& entry : m_stack) {
        complete(entry, {});
        // Nobody else owns a page that never went into a view.
        if (entry.page && !entry.page->parentWidget()) entry.page->deleteLater();
    }
}

QWidget* AppRouter::view() {
    if (!m_view) {
        m_view = new RouterView;
        // Pages opened before the first call are added from the bottom up, so the current one ends
        // on top.
        for (Entry& entry : m_stack) {
            if (entry.page) m_view->addPage(entry.page);
        }
    }
    return m_view;
}

std::vector<RouteMatch> AppRouter::resolve(const QString& location, std::any extra) const {
    const QUrl url(location);
    QString path = url.path();
    // Makes "/a/" match a route "/a"; the root "/" is kept as it is.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    const QUrlQuery query(url);
    auto find = [this](const QString& p) -> const RouteDefinition* {
        for (const auto& r : m_routes) {
            if (r.path == p) return &r;
        }
        return nullptr;
    };
    const RouteDefinition* route = find(path);
    if (!route) {
        RouteMatch error{
            location, path, query, {}, QStringLiteral("error"), RouteTransition::section};
        return {error};
    }
    std::vector<RouteMatch> chain;
    chain.push_back({location, path, query, std::move(extra), route->path, route->transition});
    // Walks up the parents and puts each in front, so the chain runs from the outermost ancestor
    // to the target. Ancestors get their bare path, without query or extra. The walk ends at a
    // parentPath that matches no route, so parent links must not form a ring.
    for (const RouteDefinition* parent = find(route->parentPath); parent;
         parent = find(parent->parentPath)) {
        chain.insert(
            chain.begin(),
            {parent->path, parent->path, QUrlQuery(), {}, parent->path, parent->transition});
    }
    return chain;
}

QWidget* AppRouter::build(const RouteMatch& match) {
    // Returns null when the route has no builder; the match still gets its place on the stack.
    PageContext context{m_container, this, match};
    for (const auto& r : m_routes) {
        if (r.path == match.pageKey && r.builder) return r.builder(context);
    }
    return nullptr;
}

QString AppRouter::currentLocation() const {
    return m_stack.empty() ? QString() : m_stack.back().match.location;
}

QString AppRouter::currentPageKey() const {
    return m_stack.empty() ? QString() : m_stack.back().match.pageKey;
}

QWidget* AppRouter::currentPage() const {
    return m_stack.empty() ? nullptr : m_stack.back().page.data();
}

QWidget* AppRouter::pageAt(int index) const {
    return index >= 0 && index < depth() ? m_stack[size_t(index)].page.data() : nullptr;
}

bool AppRouter::hosts(const QWidget* widget) const {
    for (const Entry& entry : m_stack) {
        if (entry.page && (entry.page == widget || entry.page->isAncestorOf(widget))) return true;
    }
    return false;
}

void AppRouter::complete(Entry& entry, std::any result) {
    // Entries made by go() have no completion, and a finished one is not answered twice. The flag
    // is set before the signal, so code that runs in response already sees it.
    if (!entry.completion || entry.completion->finished) return;
    entry.completion->finished = true;
    entry.completion->result = std::move(result);
    Q_EMIT entry.completion->done();
}

QWidget* AppRouter::buildError(const RouteMatch& match) {
    if (m_errorPage) return m_errorPage({m_container, this, match});
    // Without an error page builder a bare named widget takes its place, so the stack entry still
    // has a page.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("route-error-page"));
    return page;
}

bool AppRouter::isShowing(const std::vector<RouteMatch>& chain) const {
    // A handed object asks for a page built from it.
    if (chain.size() != m_stack.size() || chain.back().extra.has_value()) return false;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].location != m_stack[i].match.location || !m_stack[i].page) return false;
    }
    return true;
}

bool AppRouter::isOnStack(const QWidget* page) const {
    return page && std::any_of(m_stack.begin(), m_stack.end(),
                               [page](const Entry& e) { return e.page == page; });
}

void AppRouter::go(const QString& location, std::any extra) {
    auto chain = resolve(location, std::move(extra));
    // The pages shown keep their state (filters, scroll position).
    if (isShowing(chain)) return;
    const bool first = m_stack.empty();
    std::vector<Entry> old;
    old.swap(m_stack);
    for (const RouteMatch& match : chain) {
        // Each builder runs while the stack holds just the ancestors of its page, since the old
        // entries were swapped out first.
        QWidget* page = match.pageKey == QLatin1String("error") ? buildError(match) : build(match);
        m_stack.push_back({match, page, nullptr});
    }
    QList<QPointer<QWidget>> leaving;
    for (Entry& entry : old) {
        complete(entry, {});
        if (entry.page) {
            entry.page->setAttribute(Qt::WA_TransparentForMouseEvents);
            leaving << entry.page;
        }
    }
    auto dropLeaving = [leaving] {
        // Guarded pointers, because a page may already be gone by the time the transition ends.
        for (const auto& page : leaving) {
            if (page) page->deleteLater();
        }
    };
    if (m_view) {
        for (Entry& entry : m_stack) {
            if (entry.page) m_view->addPage(entry.page);
        }
        // Only the new top is painted; its ancestors wait hidden until pop() shows them.
        for (int i = 0; i + 1 < depth(); ++i) {
            if (QWidget* p = pageAt(i)) p->hide();
        }
        // The old top stays under the new page until the new one has faded in.
        for (int i = 0; i + 1 < leaving.size(); ++i) {
            if (leaving[i]) leaving[i]->hide();
        }
        // The very first page is simply there.
        if (QWidget* top = currentPage(); top && !first) {
            m_view->animate(top, m_stack.back().match.transition, true, dropLeaving);
        } else {
            dropLeaving();
        }
    } else {
        dropLeaving();
    }
    Q_EMIT locationChanged(currentLocation());
}

// The parameters are taken by value because a coroutine can outlive its caller's arguments. Only
// the last match of the chain is built; its ancestors are not added to the stack.
QCoro::Task<std::any> AppRouter::push(QString location, std::any extra) {
    auto chain = resolve(location, std::move(extra));
    RouteMatch match = chain.back();
    QWidget* page = match.pageKey == QLatin1String("error") ? buildError(match) : build(match);
    auto completion = std::make_shared<Completion>();
    QPointer<QWidget> below = currentPage();
    m_stack.push_back({match, page, completion});
    if (m_view && page) {
        m_view->addPage(page);
        QPointer<AppRouter> self(this);
        m_view->animate(page, match.transition, true,
                        [self, below, page = QPointer<QWidget>(page)] {
                            // Covered pages stay alive (and keep their state) but are not painted;
                            // a page popped or replaced meanwhile covers nothing.
                            if (self && below && self->isOnStack(page) && page->isVisible())
                                below->hide();
                        });
    }
    Q_EMIT locationChanged(currentLocation());
    // A slot of locationChanged may already have popped this page. The signal would then be past
    // and waiting for it would never end, so the flag is checked first. After the wait only the
    // shared completion is used, not the router, which may be gone.
    if (!completion->finished) co_await qCoro(completion.get(), &Completion::done);
    co_return completion->result;
}

void AppRouter::pop(std::any result) {
    // The last page stays, so the stack is not emptied from here.
    if (m_stack.size() <= 1) return;
    Entry top = std::move(m_stack.back());
    m_stack.pop_back();
    if (QWidget* below = currentPage()) {
        // Shown before the fade so that it is visible through the leaving page, and lowered so
        // that it stays beneath it.
        below->show();
        below->lower();
    }
    Q_EMIT locationChanged(currentLocation());
    if (top.page) {
        top.page->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (m_view && top.page->isVisible()) {
            QPointer<QWidget> page = top.page;
            // If the page is still fading in, animate() stops that transition first, so its step
            // that hides the page below does not run.
            m_view->animate(top.page, top.match.transition, false, [page] {
                if (page) page->deleteLater();
            });
        } else {
            top.page->deleteLater();
        }
    }
    // Comes last, so the waiting push() goes on when the stack and the location already describe
    // the page below.
    complete(top, std::move(result));
}

void AppRouter::setPopGuard(QWidget* page, PopGuard guard) {
    // Drops this page's earlier guard and those of deleted pages, so a page has at most one. An
    // empty guard just removes the old one.
    std::erase_if(m_popGuards, [page](const auto& g) { return !g.first || g.first == page; });
    if (page && guard) m_popGuards.emplace_back(page, std::move(guard));
}

QCoro::Task<bool> AppRouter::maybePop(std::any result) {
    if (!canPop()) co_return false;
    QPointer<AppRouter> self(this);
    QPointer<QWidget> top = currentPage();
    PopGuard guard;
    for (const auto& [page, each] : m_popGuards) {
        // A copy, because the list may change while the question is open; it also keeps the
        // guard's captures alive until its task has finished.
        if (page && page == top) guard = each;
    }
    if (guard) {
        auto ask = guard();
        const bool allowed = co_await std::move(ask);
        // The stack may have moved on while the question was open.
        if (!allowed || !self || !top || self->currentPage() != top) co_return false;
    }
    self->pop(std::move(result));
    co_return true;
}

}  // namespace velmora

#include "app_router.moc"
