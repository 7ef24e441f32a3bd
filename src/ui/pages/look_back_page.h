#pragma once

#include "core/domain/diary_entry.h"
#include "core/lookback/look_back.h"
#include "kit/app_router.h"
#include "ui/pages/look_back_palette.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace velmora {

class DiaryShell;
class LookBackCalendar;
class LookBackMonthBars;
class LookBackTopTags;
class ShellIconButton;
class TitledCard;

// The diary seen from afar: a mood calendar of one year, its months by mood,
// the writing streaks and the year's most used tags. Computed from the entries
// the diary has loaded; off the UI thread when there are many.
class LookBackPage : public QWidget {
    Q_OBJECT
public:
    explicit LookBackPage(const PageContext& context, QWidget* parent = nullptr);

    DiaryShell* shell() const { return m_shell; }
    LookBackCalendar* calendar() const { return m_calendar; }
    LookBackMonthBars* monthBars() const { return m_monthBars; }
    LookBackTopTags* topTags() const { return m_topTags; }

    // Today is read from the clock unless a test fixes it.
    void setTodayForTesting(QDate today);
    QDate today() const;

    int year() const { return m_year; }
    void showYear(int year);
    // The figures last computed; empty until the first computation lands.
    const std::optional<LookBackYear>& data() const { return m_data; }
    bool isComputing() const { return m_computing; }

    // The location that shows a day on Home.
    static QString homeLocationForDay(QDate day);

Q_SIGNALS:
    // Each time newly computed figures are on screen.
    void dataShown();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();
    QCoro::Task<void> compute(QList<DiaryEntry> entries, int year, QDate today);
    void present();
    void openDay(QDate day);

    PageContext m_context;
    std::optional<QDate> m_fixedToday;
    int m_year = 0;
    // Each computation's number; only the newest one's answer is shown.
    int m_generation = 0;
    bool m_computing = false;
    std::optional<LookBackYear> m_data;
    LookBackPalette m_palette;

    DiaryShell* m_shell;
    QScrollArea* m_scroll;
    QLabel* m_message;
    ShellIconButton* m_previous;
    ShellIconButton* m_next;
    QLabel* m_yearLabel;
    QList<std::pair<QLabel*, QLabel*>> m_figures;
    TitledCard* m_calendarCard;
    TitledCard* m_monthsCard;
    TitledCard* m_tagsCard;
    LookBackCalendar* m_calendar;
    LookBackMonthBars* m_monthBars;
    LookBackTopTags* m_topTags;
};

QWidget* createLookBackPage(const PageContext& context);

}  // namespace velmora
