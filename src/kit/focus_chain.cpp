/*
 * Steers keyboard focus: one function moves it within a container, the other two work out a
 * reading order and apply it. The list from tabStopsInReadingOrder has the form chainTabStops
 * takes.
 */
#include "kit/focus_chain.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace velmora {

namespace {

bool takesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

bool cycleFocusWithin(QWidget* container, bool next) {
    QWidget* start = QApplication::focusWidget();
    // With the focus outside the container or nowhere, the walk starts from the container itself.
    if (!start || !container->isAncestorOf(start)) start = container;
    QWidget* w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != container && container->isAncestorOf(w) && w->isVisibleTo(container) &&
            w->isEnabled() && takesTab(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    return true;
}

QList<QWidget*> tabStopsInReadingOrder(QWidget* root) {
    struct Stop {
        QWidget* widget;
        QPoint at;
    };
    QList<Stop> stops;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Positions are mapped to root so controls with different parents compare. Disabled
        // controls are kept, unlike in cycleFocusWithin.
        if (takesTab(w) && w->isVisibleTo(root)) stops.append({w, w->mapTo(root, QPoint(0, 0))});
    }
    // Controls of one line may differ in height; they share a line while one
    // starts above the other's middle.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        // Heights 40 and 24 give 12: tops 10 apart share a line, 12 apart do not. The minimum of 1
        // lets flat widgets at equal height still sort by x.
        const int line = std::min(a.widget->height(), b.widget->height()) / 2;
        if (std::abs(a.at.y() - b.at.y()) >= std::max(line, 1)) return a.at.y() < b.at.y();
        return a.at.x() < b.at.x();
    });
    QList<QWidget*> widgets;
    widgets.reserve(stops.size());
    for (const Stop& s : stops) widgets.append(s.widget);
    return widgets;
}

void chainTabStops(const QList<QWidget*>& stops) {
    // Runs front to back, each stop placed after the one before; fewer than two stops change
    // nothing.
    for (qsizetype i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

}  // namespace velmora
