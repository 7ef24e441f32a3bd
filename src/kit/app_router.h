#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class AppContainer;
class AppRouter;

enum class RouteTransition { section, detail };

// Timings and starting point of a page transition; both run ease-out cubic
// forward and ease-in cubic in reverse, the slide inside the fade.
struct RouteTransitionTiming {
    int forwardMs;
    int reverseMs;
    qreal opacityFrom;
    QPointF slideFrom;  // fraction of the page's width and height
};
RouteTransitionTiming transitionTiming(RouteTransition transition);

// One matched location.
struct RouteMatch {
    QString location;  // as asked for, with its query
    QString path;      // without the query
    QUrlQuery query;
    std::any extra;   // the object handed along
    QString pageKey;  // the route's pattern; "error" for an unknown location
    RouteTransition transition = RouteTransition::section;
};

struct PageContext {
    AppContainer* container = nullptr;
    AppRouter* router = nullptr;
    RouteMatch match;
};

using PageBuilder = std::function<QWidget*(const PageContext&)>;

struct RouteDefinition {
    QString path;        // full path, e.g. "/trash/preview"
    QString parentPath;  // a child route is built on top of its parent's page
    RouteTransition transition;
    PageBuilder builder;
};

// Location-based navigation: go replaces the page stack, push adds a page and
// waits for the result that pop hands back. Pages keep their state while covered.
class AppRouter : public QObject {
    Q_OBJECT
public:
    // errorPage builds the page of a location the table does not know.
    AppRouter(AppContainer* container, std::vector<RouteDefinition> routes,
              PageBuilder errorPage = {});
    ~AppRouter() override;

    // The widget that shows the page stack; created on first use, owned by
    // whoever it is placed into.
    QWidget* view();

    // The pages a location builds, parent first; one error match when unknown.
    std::vector<RouteMatch> resolve(const QString& location, std::any extra = {}) const;

    QString currentLocation() const;
    QString currentPageKey() const;
    int depth() const { return int(m_stack.size()); }
    QWidget* currentPage() const;
    QWidget* pageAt(int index) const;
    // Whether widget is (inside) one of the pages on the stack.
    bool hosts(const QWidget* widget) const;

    // Going to the location shown, with nothing handed along, keeps its pages
    // as they are.
    void go(const QString& location, std::any extra = {});
    // Resolves with the value given to pop(), or an empty value when the page
    // goes away otherwise.
    QCoro::Task<std::any> push(QString location, std::any extra = {});
    // Takes the top page away without asking: for callers that have decided.
    void pop(std::any result = {});
    bool canPop() const { return m_stack.size() > 1; }

    // A page holding work that a close would lose answers here whether it may
    // be closed; the question goes with the page.
    using PopGuard = std::function<QCoro::Task<bool>()>;
    void setPopGuard(QWidget* page, PopGuard guard);
    // Pops the top page with the result once its guard, if any, allows it and
    // the page is still on top; true when it was popped.
    QCoro::Task<bool> maybePop(std::any result = {});

Q_SIGNALS:
    void locationChanged(const QString& location);

private:
    struct Completion;
    struct Entry {
        RouteMatch match;
        QPointer<QWidget> page;
        std::shared_ptr<Completion> completion;
    };
    // Whether the stack already shows exactly these pages.
    bool isShowing(const std::vector<RouteMatch>& chain) const;
    bool isOnStack(const QWidget* page) const;
    QWidget* build(const RouteMatch& match);
    QWidget* buildError(const RouteMatch& match);
    void complete(Entry& entry, std::any result);

    AppContainer* m_container;
    std::vector<RouteDefinition> m_routes;
    PageBuilder m_errorPage;
    std::vector<Entry> m_stack;
    std::vector<std::pair<QPointer<QWidget>, PopGuard>> m_popGuards;
    QPointer<class RouterView> m_view;
};

}  // namespace velmora
