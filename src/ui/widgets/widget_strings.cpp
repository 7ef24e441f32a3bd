/*
 * Chooses a widget's texts by WA_SetLocale, since locale() alone also returns inherited values.
 */
#include "ui/widgets/widget_strings.h"

#include <QWidget>

namespace velmora {

AppStrings stringsOf(const QWidget* widget) {
    if (widget && widget->testAttribute(Qt::WA_SetLocale)) return AppStrings(widget->locale());
    return AppStrings::current();
}

}  // namespace velmora
