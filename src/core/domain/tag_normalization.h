#pragma once

#include <QStringList>

namespace velmora {

// Trimmed, blanks dropped, "#" put in front, and duplicates (ignoring letter
// case) dropped: the first spelling wins, order is kept.
QStringList normalizeTags(const QStringList& tags);

}  // namespace velmora
