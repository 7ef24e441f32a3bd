/*
 * Builds the look-back page and keeps its year, figures and charts in step with the diary. A
 * change of the entries or of the chosen year goes through refresh, which picks between message
 * and figures and starts compute; compute stores its result in m_data and calls present, which
 * fills the labels and charts. Theme and language changes skip the computation: they run
 * retranslate for fixed texts and fonts, then present on the stored figures. m_year is the year
 * asked for, while m_data holds the year last computed, so the two can differ while a computation
 * runs.
 */
#include "ui/pages/look_back_page.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/container/pool_job.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"
#include "core/localization/app_strings.h"
#include "kit/theme_hub.h"
#include "kit/titled_card.h"
#include "ui/pages/look_back_calendar.h"
#include "ui/pages/look_back_charts.h"
#include "ui/widgets/diary_shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace velmora {

namespace {

// Starts from the label's own palette and replaces one role, so its other colours stay as they
// are.
void paintLabel(QLabel* label, const DiaryTextStyle& style, const QColor& color) {
    label->setFont(style.font());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without this QLabel guesses the format, and a text that looks like markup, such as part of
    // an error message, would be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

TitledCard* chartCard(const QString& key, QWidget* parent) {
    auto* card = new TitledCard(CardSurface::panel, parent);
    card->setObjectName(key);
    card->text()->hide();
    return card;
}

}  // namespace

LookBackPage::LookBackPage(const PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("look-back-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new DiaryShell(context, this);
    layout->addWidget(m_shell);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("look-back-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 24);
    cl->setSpacing(18);

    // The year switcher and the three figures.
    auto* summary = chartCard(QStringLiteral("look-back-summary"), column);
    summary->title()->hide();
    auto* switcher = new QHBoxLayout;
    switcher->setSpacing(10);
    m_previous = new ShellIconButton(AppGlyph::back, summary);
    m_previous->setObjectName(QStringLiteral("look-back-previous-year"));
    m_next = new ShellIconButton(AppGlyph::chevronRight, summary);
    m_next->setObjectName(QStringLiteral("look-back-next-year"));
    m_yearLabel = plainLabel(summary);
    m_yearLabel->setObjectName(QStringLiteral("look-back-year"));
    m_yearLabel->setAlignment(Qt::AlignCenter);
    m_yearLabel->setMinimumWidth(96);
    for (QWidget* arrow : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_next)}) {
        QSizePolicy policy = arrow->sizePolicy();
        // A hidden arrow keeps its place, so the year label doesn't jump sideways at the first or
        // last year.
        policy.setRetainSizeWhenHidden(true);
        arrow->setSizePolicy(policy);
    }
    // Steps from the year asked for, not the one on display, so a second click during a
    // computation moves on by another year.
    connect(m_previous, &QAbstractButton::clicked, this, [this] { showYear(m_year - 1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { showYear(m_year + 1); });
    switcher->addWidget(m_previous);
    switcher->addWidget(m_yearLabel);
    switcher->addWidget(m_next);
    switcher->addStretch(1);
    summary->column()->addLayout(switcher);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(24);
    for (const char* key :
         {"look-back-current-streak", "look-back-longest-streak", "look-back-days-written"}) {
        auto* tile = new QWidget(summary);
        auto* tl = new QVBoxLayout(tile);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(2);
        QLabel* caption = plainLabel(tile);
        QLabel* value = plainLabel(tile);
        value->setObjectName(QString::fromLatin1(key));
        tl->addWidget(caption);
        tl->addWidget(value);
        figures->addWidget(tile, 1);
        // The order of the keys above is a contract: retranslate and present address the tiles by
        // index as current streak, longest streak and days written.
        m_figures << std::pair{caption, value};
    }
    summary->column()->addLayout(figures);
    cl->addWidget(summary);

    m_calendarCard = chartCard(QStringLiteral("look-back-calendar-card"), column);
    m_calendar = new LookBackCalendar(m_calendarCard);
    m_calendar->setOnDayClicked([this](QDate day) { openDay(day); });
    m_calendarCard->column()->addWidget(m_calendar);
    cl->addWidget(m_calendarCard);

    m_monthsCard = chartCard(QStringLiteral("look-back-months-card"), column);
    m_monthBars = new LookBackMonthBars(m_monthsCard);
    m_monthsCard->column()->addWidget(m_monthBars);
    cl->addWidget(m_monthsCard);

    m_tagsCard = chartCard(QStringLiteral("look-back-tags-card"), column);
    m_topTags = new LookBackTopTags(m_tagsCard);
    m_tagsCard->column()->addWidget(m_topTags);
    cl->addWidget(m_tagsCard);
    cl->addStretch(1);
    m_scroll->setWidget(column);

    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    m_message = plainLabel(body);
    m_message->setObjectName(QStringLiteral("look-back-message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    bl->addWidget(m_message, 1);
    bl->addWidget(m_scroll, 1);
    m_shell->setBody(body);

    // Must be set before the first refresh, which passes m_year to the computation.
    m_year = today().year();
    // Both calls are needed: retranslate renews the label fonts and colours, and present rebuilds
    // the mood palette from the new theme and hands it to the charts.
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] {
        retranslate();
        present();
    });
    if (AppContainer* c = m_context.container) {
        c->observe(diaryControllerProvider, this, [this] { refresh(); });
        // The figures count mood ids; the library only names and colours them. A change of
        // the library itself reloads the entries, which computes them anew.
        c->observe(moodLibraryControllerProvider, this, [this] { present(); });
    }
    retranslate();
    refresh();
}

void LookBackPage::setTodayForTesting(QDate today) {
    m_fixedToday = today;
    // Jumps to the fixed day's year, then recomputes even if the year is unchanged, because today
    // is itself an input of the computation.
    m_year = today.year();
    refresh();
}

QDate LookBackPage::today() const {
    return m_fixedToday ? *m_fixedToday : QDate::currentDate();
}

QString LookBackPage::homeLocationForDay(QDate day) {
    // For 5 March 2024 this gives "/?day=2024-03-05".
    return QStringLiteral("/?day=") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

void LookBackPage::showYear(int year) {
    // Asking for the year already chosen starts no new computation. The upper end isn't checked
    // here; present limits it by hiding the arrow.
    if (year == m_year || year < 1) return;
    m_year = year;
    refresh();
}

void LookBackPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        present();
    }
    QWidget::changeEvent(event);
}

void LookBackPage::retranslate() {
    const AppStrings s = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    m_shell->setTitle(s.lookBackNav());
    m_previous->setToolTip(s.lookBackPreviousYear());
    m_next->setToolTip(s.lookBackNextYear());
    m_calendarCard->title()->setText(s.lookBackCalendarTitle());
    m_monthsCard->title()->setText(s.lookBackMonthsTitle());
    m_tagsCard->title()->setText(s.lookBackTopTagsTitle());
    // Must follow the order in which the tiles were added to m_figures, since the loop below pairs
    // them by index.
    const QString captions[] = {s.lookBackCurrentStreak(), s.lookBackLongestStreak(),
                                s.lookBackDaysWritten()};
    DiaryTextStyle number = theme.text.headlineMedium;
    number.weight = 800;
    for (int i = 0; i < m_figures.size(); ++i) {
        m_figures[i].first->setText(captions[i]);
        paintLabel(m_figures[i].first, theme.text.labelMedium, theme.mutedText());
        paintLabel(m_figures[i].second, number,
                   i == 0 ? theme.scheme.primary : theme.scheme.onSurface);
    }
    DiaryTextStyle year = theme.text.titleLarge;
    year.weight = 800;
    paintLabel(m_yearLabel, year, theme.scheme.onSurface);
    paintLabel(m_message, theme.text.bodyLarge, theme.mutedText());
}

void LookBackPage::refresh() {
    if (!m_context.container) return;
    auto diary = m_context.container->read(diaryControllerProvider);
    const auto& state = diary->state();
    // While the list reloads, the figures last shown stay.
    const bool showFigures = state.hasValue() || (state.isLoading() && m_data);
    m_message->setVisible(!showFigures);
    m_scroll->setVisible(showFigures);
    if (state.hasError()) {
        m_message->setText(AppStrings::current().failedToLoadEntries(state.errorMessage()));
        QPalette pal = m_message->palette();
        pal.setColor(QPalette::WindowText, ThemeHub::current().scheme.error);
        m_message->setPalette(pal);
    }
    // Reached without a value while loading or after an error; m_data is left alone, so the old
    // figures can still be redrawn after a theme or language change.
    if (!state.hasValue()) return;
    launchGuarded(this, compute(state.value(), m_year, today()));
}

// The entries are taken by value because the coroutine can outlive the caller's state; a reference
// could dangle after the co_await.
QCoro::Task<void> LookBackPage::compute(QList<DiaryEntry> entries, int year, QDate today) {
    QPointer<LookBackPage> self(this);
    // Every call takes a new number, including small ones that never wait, so a quick answer also
    // outdates a pool job still running. If job 1 lands after call 2 has begun, 1 no longer equals
    // 2 and its result is dropped.
    const int generation = ++m_generation;
    m_computing = true;
    LookBackYear result;
    if (entries.size() >= kLookBackPoolThreshold) {
        // The job captures copies and never touches the page, so it can finish on its thread after
        // the page is gone.
        QFuture<LookBackYear> future = runOnPool<LookBackYear>(
            [entries, year, today] { return computeLookBackYear(entries, year, today); });
        result = co_await future;
        // A page that went, or a newer question, drops this answer.
        if (!self || generation != m_generation) co_return;
    } else {
        result = computeLookBackYear(entries, year, today);
    }
    m_computing = false;
    // Stored before present, which reads m_data, and the signal comes last so that listeners find
    // labels and charts already updated.
    m_data = std::move(result);
    present();
    Q_EMIT dataShown();
}

void LookBackPage::present() {
    // Theme, language and mood library changes can arrive before the first result, when there is
    // nothing to draw.
    if (!m_data) return;
    const AppStrings s = AppStrings::current();
    // The default moods stand in until the mood library has a value.
    QList<DiaryMood> library = DiaryMood::defaults();
    if (m_context.container) {
        auto moods = m_context.container->read(moodLibraryControllerProvider);
        if (moods->state().hasValue()) library = moods->state().value();
    }
    m_palette = LookBackPalette(library, ThemeHub::current());
    const LookBackYear& data = *m_data;
    m_yearLabel->setText(s.lookBackYearLabel(data.year));
    // The range joins the years with entries and the current year, and relies on the list being in
    // ascending order. With entries in 2021 and 2023 and today in 2024 it runs from 2021 to 2024,
    // so 2022 can be reached though it is empty. With no entries it is the current year alone, and
    // both arrows are hidden when that year is shown.
    const int first = data.yearsWithEntries.isEmpty()
                          ? today().year()
                          : std::min(data.yearsWithEntries.first(), today().year());
    const int last = data.yearsWithEntries.isEmpty()
                         ? today().year()
                         : std::max(data.yearsWithEntries.last(), today().year());
    // Hidden rather than greyed: the kit's icon button has no disabled look.
    m_previous->setVisible(data.year > first);
    m_next->setVisible(data.year < last);
    m_figures[0].second->setText(s.dayCount(data.streaks.current));
    m_figures[1].second->setText(s.dayCount(data.streaks.longest));
    m_figures[2].second->setText(s.dayCount(data.daysWritten));
    const bool chinese = s.isChinese();
    // The week start is derived from the same language flag as the labels, so the calendar's rows
    // and texts change together.
    m_calendar->setData(data, m_palette, chinese, lookBackWeekStart(chinese));
    m_monthBars->setData(data, m_palette, chinese);
    m_topTags->setData(data, m_palette, chinese);
}

void LookBackPage::openDay(QDate day) {
    // Only asks the shell to navigate; the page itself keeps its year and figures.
    m_shell->requestNavigation(homeLocationForDay(day));
}

QWidget* createLookBackPage(const PageContext& context) {
    // Created without a parent, so the caller has to place it in a widget or delete it.
    return new LookBackPage(context);
}

}  // namespace velmora
