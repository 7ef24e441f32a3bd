#pragma once

#include <QList>

class QWidget;

namespace velmora {

// Moves the focus to the next (or previous) control inside `container`,
// wrapping round, so Tab never walks into the screen beneath a dialog or a
// sheet. Always true: the key is used up either way.
bool cycleFocusWithin(QWidget* container, bool next);

// The controls inside `root` that Tab can reach, in reading order: top to
// bottom, and left to right within a line.
QList<QWidget*> tabStopsInReadingOrder(QWidget* root);

// Chains the given controls one after another, in the order given; the rest
// of the window's order stays as it was around them.
void chainTabStops(const QList<QWidget*>& stops);

}  // namespace velmora
