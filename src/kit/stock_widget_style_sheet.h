#pragma once

#include <QString>

class QWidget;

namespace velmora {

// Gives the theme's style sheet to the stock widgets it styles (text fields,
// scroll bars, menus and tool tips), each as it is polished, and makes scroll
// areas see-through in code, as the sheet's scroll area rules did. Labels take
// their colours from the palette, which the theme sets.
//
// Set on the application, a style sheet puts every widget of the program under
// Qt's style-sheet style, which then costs each of them time whenever it is
// polished, measured or painted: at start, milliseconds for the first screen
// alone, though the painted widgets of the program take nothing from it. It
// also overrode the colours and fonts the program gave its labels.
//
// A sheet a widget sets itself stays: its declarations follow the theme's in
// the one sheet the widget gets, so they win over theme rules as specific.
void applyStockWidgetStyleSheet(const QString& sheet);

// The sheet last applied; empty before the first.
QString stockWidgetStyleSheet();

// Keeps the widget (and what it holds) out of the theme's sheet: it draws its
// own look.
void keepOutOfStockWidgetStyleSheet(QWidget* widget);

}  // namespace velmora
