#pragma once

#include "core/lookback/look_back.h"
#include "ui/pages/look_back_palette.h"

#include <QDate>
#include <QLocale>
#include <QWidget>

#include <functional>

namespace velmora {

// The day a week starts on: Monday in Chinese, the reader's own locale's first
// day in English (the system locale when it is an English one, else en_US).
Qt::DayOfWeek lookBackWeekStart(bool chinese, const QLocale& system = QLocale::system());

// Where a day of the year sits: week column and weekday row.
struct CalendarSlot {
    int column = 0;
    int row = 0;
};
CalendarSlot calendarSlot(QDate day, Qt::DayOfWeek weekStart);
int calendarColumns(int year, Qt::DayOfWeek weekStart);

// A year as week columns of seven day rows, each written day filled with the
// colour of its mood, stronger with more entries; month labels above, weekday
// labels on the left and the mood library's legend below.
class LookBackCalendar : public QWidget {
    Q_OBJECT
public:
    explicit LookBackCalendar(QWidget* parent = nullptr);

    void setData(const LookBackYear& year, const LookBackPalette& palette, bool chinese,
                 Qt::DayOfWeek weekStart);
    void setOnDayClicked(std::function<void(QDate)> action) { m_onDayClicked = std::move(action); }

    int columns() const { return calendarColumns(m_year.year, m_weekStart); }
    Qt::DayOfWeek weekStart() const { return m_weekStart; }
    // The day under a point of the widget, or an invalid date.
    QDate dayAt(const QPoint& pos) const;
    // The middle of a day's square.
    QPoint centreOf(QDate day) const;
    QString toolTipFor(QDate day) const;
    // The fill of a day: invalid for a day without entries.
    QColor fillOf(QDate day) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {720, heightForWidth(720)}; }
    QSize minimumSizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Geometry {
        qreal left, top, cell, gap;
    };
    Geometry geometryFor(int width) const;
    QRectF cellRect(const Geometry& g, const CalendarSlot& slot) const;

    LookBackYear m_year;
    LookBackPalette m_palette;
    bool m_chinese = false;
    Qt::DayOfWeek m_weekStart = Qt::Monday;
    std::function<void(QDate)> m_onDayClicked;
};

}  // namespace velmora
