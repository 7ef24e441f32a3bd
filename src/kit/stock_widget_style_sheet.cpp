#include "kit/stock_widget_style_sheet.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

namespace velmora {
namespace {

// What the widget had of its own, and the whole sheet it was given.
constexpr const char* kOwnSheet = "velmoraOwnSheet";
constexpr const char* kGivenSheet = "velmoraGivenSheet";
constexpr const char* kKeptOut = "velmoraKeptOutOfSheet";

// Labels take the theme's text colour from the palette, as they stay see-through
// by themselves; tool tips are labels of Qt's own.
bool takesTheSheet(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QScrollBar*>(widget) ||
           qobject_cast<const QMenu*>(widget) || widget->inherits("QTipLabel");
}

// The sheet's "QScrollArea { background: transparent; border: none; }" and
// "QScrollArea > QWidget > QWidget { background: transparent; }", which held
// for every scroll area, whatever sheet of its own it has.
void makeSeeThrough(QWidget* widget) {
    if (auto* area = qobject_cast<QScrollArea*>(widget)) {
        area->setFrameShape(QFrame::NoFrame);
        area->setAutoFillBackground(false);
        area->viewport()->setAutoFillBackground(false);
        return;
    }
    // The content of a scroll area, which setWidget() makes opaque just
    // before it shows it.
    QWidget* viewport = widget->parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (area && area->viewport() == viewport) widget->setAutoFillBackground(false);
}

class StockStyler : public QObject {
public:
    QString sheet;

    void give(QWidget* widget) {
        if (m_giving || sheet.isEmpty() || !takesTheSheet(widget) ||
            widget->property(kKeptOut).toBool())
            return;
        const QString current = widget->styleSheet();
        const QVariant given = widget->property(kGivenSheet);
        // Unchanged since it was given, the widget's own part is the one kept;
        // otherwise the widget has set a sheet since, which is its own now.
        const QString own = given.isValid() && current == given.toString()
                                ? widget->property(kOwnSheet).toString()
                                : current;
        const QString wanted = own.isEmpty() ? sheet : sheet + QLatin1Char('\n') + own;
        if (given.isValid() && current == wanted) return;
        m_giving = true;
        widget->setProperty(kOwnSheet, own);
        widget->setProperty(kGivenSheet, wanted);
        if (current != wanted) widget->setStyleSheet(wanted);
        m_giving = false;
    }

    void giveAll() {
        for (QWidget* widget : QApplication::allWidgets()) give(widget);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::Show) &&
            object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (type != QEvent::StyleChange) makeSeeThrough(widget);
            // A sheet the widget set itself since arrives as a change of style.
            if (type != QEvent::Show) give(widget);
        }
        return false;
    }

private:
    bool m_giving = false;
};

StockStyler* styler() {
    static QPointer<StockStyler> installed;
    if (!installed && QCoreApplication::instance()) {
        installed = new StockStyler;
        installed->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(installed);
    }
    return installed;
}

}  // namespace

void applyStockWidgetStyleSheet(const QString& sheet) {
    StockStyler* installed = styler();
    if (!installed || installed->sheet == sheet) return;
    installed->sheet = sheet;
    installed->giveAll();
}

QString stockWidgetStyleSheet() {
    StockStyler* installed = styler();
    return installed ? installed->sheet : QString();
}

void keepOutOfStockWidgetStyleSheet(QWidget* widget) {
    widget->setProperty(kKeptOut, true);
}

}  // namespace velmora
