#include "kit/stock_widget_style_sheet.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

namespace velmora {
namespace {

// What the widget had of its own, and the whole sheet it was given.
constexpr const char* kOwnSheet = "velmoraOwnSheet";
constexpr const char* kGivenSheet = "velmoraGivenSheet";
constexpr const char* kKeptOut = "velmoraKeptOutOfSheet";

// The class whose rules a widget takes: labels take the theme's text colour
// from the palette, as they stay see-through by themselves; tool tips are
// labels of Qt's own. Empty for a widget the sheet leaves alone.
QString sheetClassOf(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget)) return QStringLiteral("QLineEdit");
    if (qobject_cast<const QTextEdit*>(widget)) return QStringLiteral("QTextEdit");
    if (qobject_cast<const QPlainTextEdit*>(widget)) return QStringLiteral("QPlainTextEdit");
    if (qobject_cast<const QScrollBar*>(widget)) return QStringLiteral("QScrollBar");
    if (qobject_cast<const QMenu*>(widget)) return QStringLiteral("QMenu");
    if (widget->inherits("QTipLabel")) return QStringLiteral("QToolTip");
    return {};
}

// The rules of sheet whose selectors name the class. Each widget parses the
// sheet it is given on its own: a text field need not parse the scroll bars'
// rules, nor a scroll bar the text fields'.
QString rulesFor(const QString& sheet, const QString& className) {
    const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(className));
    QString rules;
    qsizetype start = 0;
    for (qsizetype end = sheet.indexOf(u'}'); end >= 0; end = sheet.indexOf(u'}', start)) {
        const QStringView rule = QStringView(sheet).mid(start, end + 1 - start);
        const qsizetype brace = rule.indexOf(u'{');
        if (brace > 0 && named.match(rule.left(brace)).hasMatch())
            rules += rule.trimmed().toString() + QLatin1Char('\n');
        start = end + 1;
    }
    return rules;
}

// The sheet's "QScrollArea { background: transparent; border: none; }" and
// "QScrollArea > QWidget > QWidget { background: transparent; }", which held
// for every scroll area, whatever sheet of its own it has.
void makeAreaSeeThrough(QWidget* widget) {
    if (auto* area = qobject_cast<QScrollArea*>(widget)) {
        area->setFrameShape(QFrame::NoFrame);
        area->setAutoFillBackground(false);
        area->viewport()->setAutoFillBackground(false);
    }
}

// The content of a scroll area, which setWidget() makes opaque just before it
// shows it: so on every show, not only when it is polished.
void makeContentSeeThrough(QWidget* widget) {
    QWidget* viewport = widget->parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (area && area->viewport() == viewport) widget->setAutoFillBackground(false);
}

class StockStyler : public QObject {
public:
    QString sheet;

    void setSheet(const QString& value) {
        sheet = value;
        m_rules.clear();
    }

    void give(QWidget* widget) {
        if (m_giving || sheet.isEmpty() || widget->property(kKeptOut).toBool()) return;
        const QString className = sheetClassOf(widget);
        if (className.isEmpty()) return;
        auto rules = m_rules.constFind(className);
        if (rules == m_rules.constEnd())
            rules = m_rules.insert(className, rulesFor(sheet, className));
        const QString current = widget->styleSheet();
        const QVariant given = widget->property(kGivenSheet);
        // Unchanged since it was given, the widget's own part is the one kept;
        // otherwise the widget has set a sheet since, which is its own now.
        const QString own = given.isValid() && current == given.toString()
                                ? widget->property(kOwnSheet).toString()
                                : current;
        const QString wanted = own.isEmpty() ? *rules : *rules + own;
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
            if (type == QEvent::Polish) makeAreaSeeThrough(widget);
            if (type != QEvent::StyleChange) makeContentSeeThrough(widget);
            // A sheet the widget set itself since arrives as a change of style.
            if (type != QEvent::Show) give(widget);
        }
        return false;
    }

private:
    bool m_giving = false;
    QHash<QString, QString> m_rules;  // the sheet's rules for each class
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
    installed->setSheet(sheet);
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
