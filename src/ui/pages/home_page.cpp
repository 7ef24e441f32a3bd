/*
 * Builds the home page: a shell around a list of diary entries that a search field and date
 * filters narrow. HomePage observes the container's providers and, by the state of the diary,
 * hands entries to HomeList or shows a spinner or an error. HomeList holds the entries once and
 * works with positions into them: m_inFilter is what the date filter lets through, m_matches flags
 * the search hits, and narrow() joins the two into m_shown, which the virtual list displays. A new
 * filter, theme or language rebuilds the panels, while search results only update them in place
 * through showResults(). Searches are coroutines numbered by m_searchGeneration, so an outdated
 * one drops its result.
 */
#include "ui/pages/home_page.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/identity/app_display_name_controller.h"
#include "core/localization/app_strings.h"
#include "core/search/entry_search.h"
#include "core/search/search_index_controller.h"
#include "core/search/search_providers.h"
#include "core/settings/diary_list_visual_media_visibility_controller.h"
#include "core/settings/settings_providers.h"
#include "kit/action_button.h"
#include "kit/focus_chain.h"
#include "kit/focus_ring.h"
#include "kit/keyboard_focus_rings.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"
#include "ui/pages/home_on_this_day.h"
#include "ui/pages/home_search_field.h"
#include "ui/widgets/date_picker_sheet.h"
#include "ui/widgets/diary_shell.h"
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kSidebarWidth = 320;
constexpr int kSidebarGap = 28;
// Caps the list, the gap and the sidebar taken together; a wider page leaves the rest as equal
// margins on both sides.
constexpr int kMaxRowWidth = 1120;
// Between the search field and the top of the sidebar's scrolling column.
constexpr int kSearchGap = 14;

// Font and colour are copied in when the label is made, so it keeps the old theme until its panel
// is built again. The text format stays at QLabel's automatic detection; a caller that passes in
// the user's own text has to set plain text itself.
QLabel* makeLabel(const QString& text, const DiaryTextStyle& style, const QColor& color,
                  QWidget* parent, bool wrap = true) {
    auto* label = new QLabel(text, parent);
    label->setFont(style.font());
    label->setWordWrap(wrap);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// A rounded card in the theme's card colours.
class HomeCardFrame : public QWidget {
public:
    explicit HomeCardFrame(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A theme may leave the card's colour or border unset; an invalid colour falls back to the
        // scheme's surface or to the divider.
        QColor fill = theme.card.color.isValid() ? theme.card.color : theme.scheme.surface;
        p.setBrush(fill);
        p.setPen(QPen(theme.card.border.isValid() ? theme.card.border : theme.divider,
                      std::max<qreal>(theme.card.borderWidth, 1.0)));
        // A radius of 0 or less means none was given and becomes 24; larger ones are capped at 26.
        // So 0 gives 24, 12 stays 12 and 40 gives 26.
        const qreal r = theme.card.radius > 0 ? std::min<qreal>(theme.card.radius, 26) : 24;
        // Drawn 1 px inside the widget, because the pen straddles the outline and its outer half
        // would be cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
    }
};

// A small spinning activity indicator.
class ActivityIndicator : public QWidget {
public:
    explicit ActivityIndicator(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(36, 36);
        auto* timer = new QTimer(this);
        timer->setInterval(80);
        connect(timer, &QTimer::timeout, this, [this] {
            // The step runs from 0 to 11 and wraps; at 80 ms a tick the same picture comes back
            // after 960 ms.
            m_step = (m_step + 1) % 12;
            update();
        });
        timer->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintActivityIndicator(p, rect(), ThemeHub::current().scheme.primary, m_step);
    }

private:
    int m_step = 0;
};

// An option of the custom filter card: icon, title, two-line subtitle, and a
// check mark when selected or a chevron otherwise.
class SidebarFilterOption : public QAbstractButton {
public:
    SidebarFilterOption(AppGlyph glyph, QString title, QString subtitle, bool selected,
                        QWidget* parent)
        : QAbstractButton(parent),
          m_glyph(glyph),
          m_title(std::move(title)),
          m_subtitle(std::move(subtitle)),
          m_selected(selected) {
        markOwnFocusRing(this);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(66);
    }
    QSize sizeHint() const override { return {280, 70}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_selected ? theme.scheme.primary : theme.scheme.onSurface;
        // Being selected outranks hovering: a selected option stays at 0.12 under the mouse, the
        // others go from 0.03 to 0.06.
        fill.setAlphaF(m_selected ? 0.12 : (underMouse() ? 0.06 : 0.03));
        p.setPen(m_selected ? QPen(theme.scheme.primary, 1.2) : QPen(theme.divider, 1.0));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        const QColor accent = m_selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant;
        paintGlyph(p, m_glyph, QRectF(14, height() / 2.0 - 11, 22, 22), accent);
        const qreal textLeft = 48;
        // The glyph ends at 14 + 22 = 36, so text from 48 stands 12 px clear of it. The 40 px
        // taken off on the right hold the mark, which begins 32 px from the edge and so keeps 8 px
        // away from the text.
        const qreal textWidth = width() - textLeft - 40;
        p.setFont(theme.text.titleSmall.withWeight(700).font());
        p.setPen(theme.scheme.onSurface);
        p.drawText(QRectF(textLeft, 10, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        const QFont sub = theme.text.bodySmall.font();
        p.setFont(sub);
        p.setPen(theme.mutedText());
        const QStringList lines = layoutLines(m_subtitle, sub, textWidth, 2);
        const qreal lh = QFontMetricsF(sub).lineSpacing();
        for (int i = 0; i < lines.size(); ++i) {
            p.drawText(QRectF(textLeft, 34 + i * lh, textWidth, lh),
                       Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        }
        paintGlyph(p, m_selected ? AppGlyph::check : AppGlyph::chevronRight,
                   QRectF(width() - 32, height() / 2.0 - 9, 18, 18), accent);
        // Painted last so that the ring lies over the fill and the border.
        if (hasFocus()) paintFocusRing(p, QRectF(rect()), 16);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Keys that pressOnEnter() does not take go on to QAbstractButton, which handles Space
        // itself; without this call the button would lose it.
        if (!pressOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
    }

private:
    AppGlyph m_glyph;
    QString m_title;
    QString m_subtitle;
    bool m_selected;
};

// A book drawn above the empty state's title.
class EmptyStateIcon : public QWidget {
public:
    explicit EmptyStateIcon(QWidget* parent) : QWidget(parent) { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor bg = theme.scheme.primary;
        bg.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawEllipse(rect());
        // Half the widget's size and centred: (56 - 28) / 2 = 14 on each side.
        paintGlyph(p, AppGlyph::book, QRectF(14, 14, 28, 28), theme.scheme.primary);
    }
};

// Children left to right at an 8 px gap, wrapping to the next row when full.
class ChipFlow : public QWidget {
public:
    explicit ChipFlow(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes a layout ask heightForWidth(); otherwise it would go by the size hint's height,
        // worked out for 280 px, whatever width the chips really get.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {280, heightForWidth(280)}; }
    // No minimum width, so the chips do not keep a column from shrinking; the height is the one
    // needed at the present width.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Measures and places in one routine, so the height reported to the layout agrees with where
    // the chips end up; only apply moves them. At a width of 280, chips 120, 100 and 90 wide and
    // 32 tall start at x 0 and 128, and the third would end at 236 + 90 = 326, so it goes to x 0,
    // y 40. The result is 72.
    int place(int width, bool apply) const {
        constexpr int gap = 8;
        int x = 0, y = 0, row = 0;
        // The children come in the order they were added, which is therefore the order on screen.
        // Visibility is not looked at: a hidden child would still take up its room.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QSize size = child->sizeHint();
            // A child at the start of a row never wraps, even when it is wider than the row; it
            // would only leave an empty row behind. It is cut to the available width when placed
            // below.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += row + gap;
                row = 0;
            }
            if (apply) child->setGeometry(x, y, std::min(size.width(), width), size.height());
            x += size.width() + gap;
            row = std::max(row, size.height());
        }
        return y + row;
    }
};

// The metric tile that answers the current filter, on a tint of the accent.
class HighlightedTile : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = ThemeHub::current().scheme.primary;
        // The tint is twice as strong on a dark theme, where a faint accent stands out less.
        tint.setAlphaF(ThemeHub::current().isDark() ? 0.18 : 0.09);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// A card whose height follows its width, because its title and hint wrap. The layout inside gives
// the height for the width asked about; the 200 counts only while no layout has been set.
class EmptyStateCard : public HomeCardFrame {
public:
    using HomeCardFrame::HomeCardFrame;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        return layout() ? layout()->totalHeightForWidth(w) : 200;
    }
};

// What the home list leaves behind when another destination replaces it, so
// coming back finds the same filter and the same entry on screen. Kept by the
// container: it lives as long as the run, and pages are built afresh.
class HomeListMemory : public QObject {
public:
    // Finds the memory by object name among the container's direct children and makes it on the
    // first call, so one container has one memory and owns it. The static_cast holds only as long
    // as no other child of the container uses the same name. Without a container there is none,
    // and callers must check for null.
    static HomeListMemory* of(AppContainer* container) {
        if (!container) return nullptr;
        const QString key = QStringLiteral("home-list-memory");
        if (auto* found = container->findChild<QObject*>(key, Qt::FindDirectChildrenOnly))
            return static_cast<HomeListMemory*>(found);
        auto* memory = new HomeListMemory(container);
        memory->setObjectName(key);
        return memory;
    }

    CalendarFilter filter;
    // Unset until a list has been destroyed and has written its place; a first list then has
    // nothing to restore.
    std::optional<VirtualEntryList::Place> place;
    QString search;

private:
    using QObject::QObject;
};

}  // namespace

// ---------------------------------------------------------------- HomeList

HomeList::HomeList(const PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("home-list"));
    m_row = new QWidget(this);
    m_list = new VirtualEntryList(m_row);
    m_list->setObjectName(QStringLiteral("home-entry-scroll-view"));
    m_list->setOpenAction([this](const DiaryEntry& entry) { openEditor(entry); });
    // Labels and pills take their colours when they are built, so a new theme needs new panels
    // rather than a repaint.
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] { rebuild(); });
    m_searchField = new HomeSearchField(m_row);
    // Connected before the remembered text is put in below, so that restoring a search also runs
    // it.
    connect(m_searchField, &QLineEdit::textChanged, this, [this] { startSearch(); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    // Works wherever the focus is in the window, not only inside the list.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] { focusSearch(); });
    if (HomeListMemory* memory = HomeListMemory::of(m_context.container)) {
        m_memory = memory;
        // The filter is set directly, not through setFilter(), which would rebuild panels and
        // scroll to the top, losing the place restored next.
        m_filter = memory->filter;
        narrow();
        if (memory->place) m_list->restoreReaderPlace(*memory->place);
        // A remembered text that is not empty emits textChanged and starts a search at once, over
        // a list that has no entries yet. setEntries() asks it again when they arrive.
        m_searchField->setText(memory->search);
    }
    if (AppContainer* c = m_context.container) {
        // Made here, the index is brought up to date in the background once the
        // list is shown; each finished update answers an open search again.
        c->observe(searchIndexControllerProvider, this, [this] {
            if (!SearchQuery::parse(m_searchField->text()).isEmpty()) startSearch();
        });
    }
}

// The container may already be going away (the whole app closes): only a
// memory that still exists is written, and none is made here.
HomeList::~HomeList() {
    if (auto* memory = static_cast<HomeListMemory*>(m_memory.data())) {
        // The list and the field can still be read here: as child widgets they are deleted by the
        // QWidget destructor, which runs after this body.
        memory->filter = m_filter;
        memory->place = m_list->readerPlace();
        memory->search = m_searchField->text();
    }
}

void HomeList::setTodayForTesting(QDate today) {
    m_fixedToday = today;
    // The earlier years depend on the date as well as on the entries, so they are worked out again
    // for the new day.
    m_onThisDay = onThisDay(m_entries, today);
    if (m_layoutBuilt) rebuild();
}

QDate HomeList::today() const {
    return m_fixedToday ? *m_fixedToday : QDate::currentDate();
}

// Copies the shown entries in list order. The positions in m_shown are good only for the m_entries
// they were worked out from, so the two must change together.
QList<DiaryEntry> HomeList::filteredEntries() const {
    QList<DiaryEntry> shown;
    for (int at : m_shown) shown.append(m_entries.at(at));
    return shown;
}

// Takes over a new list in a fixed order: carry the search flags across, replace the entries, work
// out the filter's positions anew, then narrow and rebuild. Positions into the old list mean
// nothing in the new one, so nothing may be drawn in between.
void HomeList::setEntries(const QList<DiaryEntry>& entries) {
    if (m_matches) {
        // Until the search is asked again of the new texts, the entries that
        // matched stay matched where they moved to.
        QSet<QString> matched;
        // Has to run while m_entries still holds the old list, since the flags go by position and
        // only the ids survive the change. With A, B, C flagged 0, 1, 0 and a new list X, A, B, C,
        // the flags become 0, 0, 1, 0; a new entry counts as no match until the search has run
        // again.
        for (int i = 0; i < m_entries.size(); ++i) {
            if ((*m_matches)[i]) matched.insert(m_entries.at(i).id);
        }
        // m_matches, when set, is as long as m_entries; narrow() indexes it without a check and
        // relies on that.
        m_matches->assign(entries.size(), 0);
        for (int i = 0; i < entries.size(); ++i)
            (*m_matches)[i] = matched.contains(entries.at(i).id);
    }
    m_entries = entries;
    // The moods of the first screen are drawn on the pool while it is laid out.
    QStringList emojis;
    for (int i = 0; i < std::min<qsizetype>(m_entries.size(), 24); ++i)
        emojis << m_entries.at(i).mood.emoji;
    emojis.removeDuplicates();
    prepareMoodEmojis(emojis);
    // The corpus was made from the old texts. Dropping it makes the next search build a new one; a
    // search still running keeps its own reference to the old one.
    m_corpus.reset();
    m_onThisDay = onThisDay(m_entries, today());
    m_inFilter = m_filter.positionsIn(m_entries);
    narrow();
    // Before the first layout there is nothing to rebuild: the first resize
    // builds the panels with these entries.
    if (m_layoutBuilt) rebuild();
    // The open search is asked again of the new texts.
    if (!SearchQuery::parse(m_searchField->text()).isEmpty()) startSearch();
}

// Joins filter and search into m_shown, in the order of m_inFilter. With 0, 2, 5 in the filter and
// hits at 2, 3 and 5, it leaves 2 and 5. No m_matches means that no search is open and the filter
// alone decides; a search without hits has flags that are all 0 and shows nothing. To be called
// after a change to either input.
void HomeList::narrow() {
    if (!m_matches) {
        m_shown = m_inFilter;
        return;
    }
    m_shown.clear();
    for (int at : m_inFilter) {
        if ((*m_matches)[at]) m_shown.push_back(at);
    }
}

// Raising the number outdates a search already under way, which gives up at its next check. Each
// change of the text starts its own search, so the last one typed wins even if an earlier one
// would finish later.
void HomeList::startSearch() {
    const int generation = ++m_searchGeneration;
    launchGuarded(this, search(m_searchField->text(), generation));
}

// Parses the text, builds the corpus unless one is at hand, looks for hits and hands them to
// applySearch(). The text is taken by value because it must last in the coroutine after the caller
// has returned. After each wait, self and the number are checked before a member is touched: the
// page may be gone or a newer search under way.
QCoro::Task<void> HomeList::search(QString text, int generation) {
    QPointer<HomeList> self(this);
    const SearchQuery query = SearchQuery::parse(text);
    if (query.isEmpty()) {
        // An empty query ends the search: with no flags at all, the filter alone decides again.
        applySearch(std::nullopt, {}, {});
        co_return;
    }
    // Stays null without a container; findEntries() is asked all the same, with the corpus.
    std::shared_ptr<SearchIndex> index;
    if (AppContainer* c = m_context.container) {
        index = c->read(searchIndexControllerProvider)->index();
    }
    // A reference of its own, so the corpus outlives the waits below even when setEntries() drops
    // m_corpus meanwhile.
    std::shared_ptr<const SearchCorpus> corpus = m_corpus;
    if (!corpus) {
        auto building = buildSearchCorpus(m_entries);
        corpus = co_await std::move(building);
        // A newer query or a new list has taken over; it makes its own.
        if (!self || generation != m_searchGeneration) co_return;
        // Kept so that further queries on the same entries skip this step. It is stored only past
        // the check above: a new list starts a new search while a query is open, so a corpus of
        // replaced entries does not get here.
        m_corpus = corpus;
    }
    auto finding = findEntries(index, corpus, query, false);
    const QList<int> positions = co_await std::move(finding);
    if (!self || generation != m_searchGeneration) co_return;
    // The texts were folded from this very list (a new one starts a new search).
    if (corpus->size() != m_entries.size()) co_return;
    // Turns the hits' positions into one flag for each entry, which narrow() can look up directly.
    // Five entries with hits at 1 and 4 give 0, 1, 0, 0, 1.
    std::vector<char> matches(m_entries.size(), 0);
    for (int at : positions) matches[at] = 1;
    // The query is kept for display with its outer spaces removed and inner runs of space reduced
    // to one.
    applySearch(std::move(matches), query.terms, text.simplified());
}

// Takes over the result of a search, or the end of one when matches is empty, and tells listeners
// in both cases. Searches that were overtaken do not come this far, so they send no signal.
void HomeList::applySearch(std::optional<std::vector<char>> matches, QStringList terms,
                           QString query) {
    // Read before m_matches is replaced. When a search ends, the new value is empty, and only the
    // old one tells that hidden entries have to come back.
    const bool was = m_matches.has_value();
    m_matches = std::move(matches);
    m_highlightTerms = std::move(terms);
    m_appliedQuery = std::move(query);
    if (was || m_matches) {
        narrow();
        // The results are read from their top; the list goes there before it
        // changes, so only the new rows on screen are measured.
        m_list->scrollToY(0);
        showResults();
    } else {
        // No search before and none now: the shown entries are the same, so the list keeps its
        // scroll position.
        m_list->setHighlightTerms(m_highlightTerms);
    }
    emit searchApplied();
}

void HomeList::focusSearch() {
    if (!isVisible()) return;
    // In the narrow layout the field scrolls with the list.
    if (!m_wide) m_list->scrollToY(0);
    m_searchField->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, the next key typed replaces it.
    m_searchField->selectAll();
}

void HomeList::setShowVisualMedia(bool show) {
    if (m_showVisualMedia == show) return;
    m_showVisualMedia = show;
    m_list->setShowVisualMedia(show);
}

// Changes the date filter and leaves an open search in force, since narrow() applies its flags to
// the new positions. The whole rebuild is needed because selected pills, labels and the section
// title depend on the filter.
void HomeList::setFilter(const CalendarFilter& filter) {
    m_filter = filter;
    m_inFilter = m_filter.positionsIn(m_entries);
    narrow();
    m_list->scrollToY(0);
    rebuild();
}

void HomeList::openEditor(const DiaryEntry& entry) {
    if (!m_context.router) return;
    // The lambda captures nothing and takes router and entry as parameters on purpose: a coroutine
    // keeps its parameters in its own frame, while captures live in the lambda object, a temporary
    // that is gone once this statement ends.
    launchGuarded(this, [](QPointer<AppRouter> router, DiaryEntry entry) -> QCoro::Task<void> {
        if (!router) co_return;
        // Named first: GCC 12 destroys temporaries of a co_await expression twice.
        auto push = router->push(QStringLiteral("/editor"), std::any(entry));
        co_await std::move(push);
    }(m_context.router, entry));
}

// Asks for a day and filters by it; closing the sheet without a day leaves the filter as it was.
// The page can disappear while the sheet is open, so self is checked before setFilter() is called.
QCoro::Task<void> HomeList::pickDay() {
    QPointer<HomeList> self(this);
    // Read once, so that the bounds and the first day offered agree even if midnight passes
    // between the two calls.
    const QDate now = today();
    const SelectableDateBounds bounds = resolveSelectableBounds(m_entries, now);
    const QDate initial = initialPickerDay(m_filter, m_entries, now, bounds);
    const std::optional<QDate> picked = co_await showDayPickerSheet(this, bounds, initial);
    if (!self || !picked) co_return;
    setFilter(CalendarFilter::forDay(*picked));
}

// Works like pickDay(), with the start and the end of a range instead of one day.
QCoro::Task<void> HomeList::pickRange() {
    QPointer<HomeList> self(this);
    const QDate now = today();
    const SelectableDateBounds bounds = resolveSelectableBounds(m_entries, now);
    const DateRange initial = initialPickerRange(m_filter, m_entries, now, bounds);
    const std::optional<DateRange> picked = co_await showRangePickerSheet(this, bounds, initial);
    if (!self || !picked) co_return;
    setFilter(CalendarFilter::forRange(picked->start, picked->end));
}

void HomeList::resizeEvent(QResizeEvent*) {
    // Strictly greater: a width of exactly wideAbove still gets the narrow layout.
    const bool wide = width() > wideAbove;
    // Only the first resize and a change between wide and narrow need new panels. Other resizes
    // just move the existing ones, which keeps dragging the window's edge cheap.
    if (wide != m_wide || !m_layoutBuilt) {
        m_wide = wide;
        rebuild();
        return;
    }
    rebuildLayout();
}

void HomeList::changeEvent(QEvent* event) {
    // Texts are translated when the panels are built, so a new language needs new panels.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

void HomeList::rebuild() {
    // A keyboard user on a filter control stays on it when it is rebuilt.
    QString focusedControl;
    // The old control is destroyed, so it is remembered by object name and its successor is looked
    // up afterwards. Cards, the list and the search field are left out, as they are not controls
    // of the filter panels. The narrow and wide layouts use different names, such as
    // home-filter-day and home-filter-day-option, so focus is not carried from one to the other.
    if (QWidget* focus = QApplication::focusWidget();
        focus && isAncestorOf(focus) && !qobject_cast<DiaryCard*>(focus) &&
        !focus->objectName().isEmpty() && focus != m_list && focus != m_searchField)
        focusedControl = focus->objectName();
    // The field outlives the panels rebuilt around it, keeping its text,
    // cursor and focus while the results come in.
    const bool typing = m_searchField->hasFocus();
    // In the narrow layout the field is a child of the filter card, so it has to come out before
    // that card is replaced, or it would share the card's fate.
    if (m_searchField->parentWidget() != m_row) m_searchField->setParent(m_row);
    m_searchField->applyTheme();
    rebuildParts();
    if (typing) {
        m_searchField->setFocus();
    } else if (!focusedControl.isEmpty()) {
        if (auto* again = findChild<QWidget*>(focusedControl); again && again->isVisibleTo(this))
            again->setFocus(Qt::OtherFocusReason);
    }
}

void HomeList::rebuildParts() {
    // Worked out here as well as in resizeEvent(), since a new filter, theme or language arrives
    // without a resize.
    m_wide = width() > wideAbove;
    m_layoutBuilt = true;
    ++m_buildCount;
    // Goes by the whole window, whereas m_wide goes by the width of this widget; the two can
    // differ.
    const bool windowWide = window()->width() >= 720;
    m_list->setGap(windowWide ? 18 : 16);
    if (m_wide) {
        m_list->setHeader(buildSectionHeader(false));
        if (!m_sidebar) {
            m_sidebar = new QScrollArea(m_row);
            m_sidebar->setObjectName(QStringLiteral("home-right-sidebar"));
            m_sidebar->setWidgetResizable(true);
            m_sidebar->setFrameShape(QFrame::NoFrame);
            m_sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The cards keep the whole column; the wheel still scrolls it.
            m_sidebar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_sidebar->viewport()->setAutoFillBackground(false);
            m_sidebar->setAutoFillBackground(false);
            // Its cards' controls take the focus; the column itself is no stop.
            m_sidebar->setFocusPolicy(Qt::NoFocus);
        }
        // The scroll area is kept while the layout stays wide and only its content is replaced;
        // setWidget() deletes the previous panel.
        m_sidebar->setWidget(buildSidebar());
        // setWidget() turns background filling on for the widget it is given, so it has to be
        // turned off after that call, not before.
        m_sidebar->widget()->setAutoFillBackground(false);
        m_sidebar->show();
    } else {
        if (m_sidebar) m_sidebar->deleteLater();
        // Cleared at once although the column is deleted later, so that rebuildLayout() and the
        // tab order leave it out, and a return to the wide layout makes a new one.
        m_sidebar = nullptr;
        m_list->setHeader(buildNarrowHeader());
    }
    // Changing a widget's parent hides it, so the field is shown again once it is in its new
    // place.
    m_searchField->show();
    QWidget* empty = nullptr;
    if (m_shown.empty()) empty = isSearching() ? buildSearchEmptyState() : buildEmptyState();
    m_list->setEmptyWidget(empty);
    m_list->setEntries(m_entries, m_shown, m_highlightTerms);
    m_list->setProperty("panelKey", QStringLiteral("home-entry-list-panel"));
    rebuildLayout();
    // Comes last, since the header and the sidebar whose controls it chains have just been
    // replaced.
    chainSidebarTabStops();
}

// Brings new search results into the existing panels. Unlike rebuild(), it leaves the sidebar and
// the filter card standing, so the search field stays where it is and typing goes on undisturbed.
// What depends on the hits has to be updated here by hand: the counts, the section header, the
// empty state and the rows.
void HomeList::showResults() {
    // Before the first layout there is nothing to update: it shows them.
    if (!m_layoutBuilt) return;
    const AppStrings s = AppStrings::current();
    const int count = int(m_shown.size());
    // The tile and its value belong to the wide layout, the label below to the narrow one, so each
    // is checked for itself.
    if (m_matchTile) m_matchTile->setProperty("count", count);
    if (m_matchValue) m_matchValue->setText(QString::number(count));
    if (m_matchedLabel) m_matchedLabel->setText(s.matchedEntryCountLabel(count));
    refreshSectionHeader();
    QWidget* empty = nullptr;
    if (m_shown.empty()) empty = isSearching() ? buildSearchEmptyState() : buildEmptyState();
    m_list->setEmptyWidget(empty);
    m_list->setEntries(m_entries, m_shown, m_highlightTerms);
    chainSidebarTabStops();
}

void HomeList::refreshSectionHeader() {
    // With the same title only the number can have changed. The wide header has no count pill, so
    // there is nothing to update in it.
    if (m_sectionHeader && sectionTitle() == m_sectionHeaderTitle) {
        if (m_countPill)
            m_countPill->setLabel(AppStrings::current().entryCountLabel(int(m_shown.size())));
        return;
    }
    // The title comes or goes: a new header, which is a label and a pill.
    QPointer<QWidget> old = m_sectionHeader;
    // In the wide layout the section header is the list's whole header and is simply set again. In
    // the narrow one it sits below the filter card in a column and must be exchanged there, so
    // that the card with the search field stays; without such a column nothing is done.
    if (m_wide || !old || !old->parentWidget() || !old->parentWidget()->layout()) {
        if (m_wide) m_list->setHeader(buildSectionHeader(false));
        return;
    }
    QLayout* column = old->parentWidget()->layout();
    QWidget* header = buildSectionHeader(true);
    // replaceWidget() returns the layout item of the old header, which the caller has to delete.
    // The old header itself remains a child of the column, so it is hidden and deleted separately.
    delete column->replaceWidget(old, header);
    old->hide();
    old->deleteLater();
}

void HomeList::setTabFollower(QWidget* follower) {
    m_tabFollower = follower;
    chainSidebarTabStops();
}

void HomeList::chainSidebarTabStops() {
    // Reading order: the list column (the narrow filter card holds the search
    // field), then the sidebar column under its search field, then what
    // floats over the page.
    QList<QWidget*> stops{m_list->lastTabStop()};
    if (m_searchField->isVisibleTo(this) && !m_list->isAncestorOf(m_searchField))
        stops << m_searchField;
    if (m_sidebar && m_sidebar->widget()) stops += tabStopsInReadingOrder(m_sidebar->widget());
    if (m_tabFollower) stops << m_tabFollower;
    chainTabStops(stops);
}

// Only sets geometry, so it is cheap enough for each resize. At a width of 1400 the row is 1120
// wide and starts at 140; the list gets 1120 - 28 - 320 = 772 and the sidebar starts at 140 + 772
// + 28 = 940. In the narrow layout the list fills the page and the card's layout places the search
// field.
void HomeList::rebuildLayout() {
    m_row->setGeometry(rect());
    if (m_wide) {
        const int rowWidth = std::min(width(), kMaxRowWidth);
        const int x = (width() - rowWidth) / 2;
        const int listWidth = rowWidth - kSidebarGap - kSidebarWidth;
        m_list->setGeometry(x, 0, listWidth, height());
        const int sideX = x + listWidth + kSidebarGap;
        const int fieldHeight = m_searchField->sizeHint().height();
        m_searchField->setGeometry(sideX, 0, kSidebarWidth, fieldHeight);
        m_searchField->raise();
        const int top = fieldHeight + kSearchGap;
        if (m_sidebar) m_sidebar->setGeometry(sideX, top, kSidebarWidth, height() - top);
    } else {
        m_list->setGeometry(rect());
    }
}

// The filter's own title comes first; the title for search results stands in only when the filter
// has none. Empty when neither applies.
QString HomeList::sectionTitle() const {
    const AppStrings s = AppStrings::current();
    QString title = m_filter.sectionTitle(s);
    if (title.isEmpty() && isSearching()) title = s.searchResultsTitle();
    return title;
}

// Builds the title row and records the title and the pill for refreshSectionHeader(), which
// compares and updates them. Only the narrow layout asks for the count; the wide one shows it in
// the sidebar. The header has no parent yet, so the caller must place it.
QWidget* HomeList::buildSectionHeader(bool withCount) {
    const AppStrings s = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    const QString title = sectionTitle();
    m_sectionHeaderTitle = title;
    // Forgets the pill of the previous header, which a header without a count would otherwise
    // leave behind.
    m_countPill = nullptr;
    auto* header = new QWidget;
    m_sectionHeader = header;
    header->setObjectName(QStringLiteral("home-entry-list-panel"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 0, 2, 0);
    if (!title.isEmpty()) {
        DiaryTextStyle style = theme.text.headlineMedium;
        style.size = window()->width() >= 720 ? 28 : 26;
        style.weight = 800;
        auto* label = makeLabel(title, style, theme.scheme.onSurface, header);
        label->setObjectName(QStringLiteral("home-section-title"));
        row->addWidget(label, 1);
    } else {
        row->addStretch(1);
    }
    if (withCount) {
        auto* pill = new Pill(s.entryCountLabel(int(m_shown.size())), header);
        m_countPill = pill;
        pill->setObjectName(QStringLiteral("home-entry-count-pill"));
        // The pill only displays a number, so clicks pass through it instead of pressing it.
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(pill, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    // With neither title nor count the header takes no height, but it is still there for
    // refreshSectionHeader() to find when a search gives it a title.
    if (title.isEmpty() && !withCount) header->setFixedHeight(0);
    return header;
}

QWidget* HomeList::buildNarrowHeader() {
    const AppStrings s = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    const QDate now = today();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* card = new HomeCardFrame(column);
    card->setObjectName(QStringLiteral("home-calendar-filter-panel"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 18, 20, 18);
    cardLayout->setSpacing(8);
    cardLayout->addWidget(m_searchField);
    cardLayout->addSpacing(6);
    DiaryTextStyle big = theme.text.headlineMedium;
    big.weight = 800;
    auto* selection = makeLabel(m_filter.selectionLabel(s, now), big, theme.scheme.onSurface, card);
    selection->setObjectName(QStringLiteral("home-selection-label"));
    cardLayout->addWidget(selection);
    m_matchedLabel = makeLabel(s.matchedEntryCountLabel(int(m_shown.size())), theme.text.bodyMedium,
                               theme.mutedText(), card);
    m_matchedLabel->setObjectName(QStringLiteral("home-matched-count-label"));
    cardLayout->addWidget(m_matchedLabel);
    auto* pillRow = new QHBoxLayout;
    pillRow->setSpacing(8);
    struct FilterPill {
        QString key;
        QString text;
        AppGlyph glyph;
        bool selected;
        std::function<void()> action;
    };
    const std::vector<FilterPill> pills = {
        {QStringLiteral("home-filter-all"), s.viewAll(), AppGlyph::grid,
         m_filter.mode == CalendarFilterMode::all, [this] { clearFilter(); }},
        {QStringLiteral("home-filter-day"), s.pickDate(), AppGlyph::calendarDay,
         m_filter.mode == CalendarFilterMode::day, [this] { launchGuarded(this, pickDay()); }},
        {QStringLiteral("home-filter-range"), s.pickDateRange(), AppGlyph::calendar,
         m_filter.mode == CalendarFilterMode::range, [this] { launchGuarded(this, pickRange()); }},
    };
    for (const auto& each : pills) {
        auto* pill = new Pill(each.text, card);
        pill->setObjectName(each.key);
        pill->setGlyph(each.glyph);
        pill->setSelected(each.selected);
        pill->setCursor(Qt::PointingHandCursor);
        pill->setOnPressed(each.action);
        pillRow->addWidget(pill);
    }
    pillRow->addStretch(1);
    cardLayout->addLayout(pillRow);
    if (QWidget* pills = buildOnThisDayPills(
            m_onThisDay, m_filter,
            [this](const OnThisDayYear& y) { setFilter(onThisDayFilter(y)); }, card))
        cardLayout->addWidget(pills);
    layout->addWidget(card);
    // Goes straight into the column's layout, where refreshSectionHeader() finds it through its
    // parent and exchanges it.
    layout->addWidget(buildSectionHeader(true));

    // The labels in the card wrap, so the header's height depends on its width; the wrapper passes
    // on what its layout works out for the width asked about.
    struct Column : QWidget {
        bool hasHeightForWidth() const override { return true; }
        int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }
    };
    auto* wrapper = new Column;
    auto* wl = new QVBoxLayout(wrapper);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->addWidget(column);
    return wrapper;
}

// Builds the column anew from the current filter, entries and date: the overview with counts and
// quick filters, the earlier years if there are some, and the custom filters. The search field is
// not part of it; rebuildLayout() places that above, so it does not scroll away.
QWidget* HomeList::buildSidebar() {
    const AppStrings s = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    const QDate now = today();
    const int matched = int(m_shown.size());
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    // The bottom margin leaves free space under the last card when the column is scrolled to its
    // end.
    layout->setContentsMargins(0, 0, 0, 96);
    layout->setSpacing(18);

    // Overview.
    auto* overview = new HomeCardFrame(panel);
    overview->setObjectName(QStringLiteral("home-overview-card"));
    auto* ol = new QVBoxLayout(overview);
    ol->setContentsMargins(20, 18, 20, 20);
    ol->setSpacing(10);
    ol->addWidget(makeLabel(s.browseOverviewTitle(), theme.text.titleMedium.withWeight(800),
                            theme.scheme.onSurface, overview));
    auto* status = new Pill(m_filter.modeLabel(s), overview);
    status->setObjectName(QStringLiteral("home-mode-chip"));
    status->setGlyph(m_filter.mode == CalendarFilterMode::all   ? AppGlyph::grid
                     : m_filter.mode == CalendarFilterMode::day ? AppGlyph::calendarDay
                                                                : AppGlyph::calendar);
    status->setAttribute(Qt::WA_TransparentForMouseEvents);
    ol->addWidget(status, 0, Qt::AlignLeft);
    DiaryTextStyle big = theme.text.headlineMedium;
    big.weight = 800;
    auto* selection =
        makeLabel(m_filter.selectionLabel(s, now), big, theme.scheme.onSurface, overview);
    selection->setObjectName(QStringLiteral("home-selection-label"));
    ol->addWidget(selection);
    ol->addWidget(
        makeLabel(s.currentScopeTitle(), theme.text.bodySmall, theme.mutedText(), overview));

    auto* metrics = new HomeCardFrame(overview);
    auto* ml = new QHBoxLayout(metrics);
    ml->setContentsMargins(14, 12, 14, 12);
    ml->setSpacing(12);
    // A title over a number. The highlighted tile and its value are remembered so that
    // showResults() can change the count without building the sidebar again; only one call may
    // therefore ask for the highlight, as a second would replace the first.
    auto metricTile = [&](const QString& title, int value, const QString& key, bool highlight) {
        QWidget* tile = highlight ? new HighlightedTile(metrics) : new QWidget(metrics);
        tile->setObjectName(key);
        tile->setProperty("count", value);
        tile->setProperty("highlighted", highlight);
        auto* tl = new QVBoxLayout(tile);
        tl->setContentsMargins(highlight ? 10 : 0, highlight ? 6 : 0, 0, highlight ? 6 : 0);
        tl->setSpacing(2);
        tl->addWidget(makeLabel(title, theme.text.labelMedium, theme.mutedText(), tile));
        DiaryTextStyle number = theme.text.headlineMedium;
        number.weight = 800;
        auto* valueLabel =
            makeLabel(QString::number(value), number,
                      highlight ? theme.scheme.primary : theme.scheme.onSurface, tile);
        valueLabel->setObjectName(key + QStringLiteral("-value"));
        tl->addWidget(valueLabel);
        if (highlight) {
            m_matchTile = tile;
            m_matchValue = valueLabel;
        }
        return tile;
    };
    // The total counts the entries regardless of filter and search, so showResults() can leave
    // this tile alone; a new list rebuilds the sidebar.
    ml->addWidget(metricTile(s.totalEntriesTitle(), int(m_entries.size()),
                             QStringLiteral("home-entry-count-pill"), false),
                  1);
    auto* rule = new QFrame(metrics);
    rule->setFrameShape(QFrame::VLine);
    rule->setFixedWidth(1);
    // The colour is written with its alpha; the plain hexadecimal form would drop it and draw a
    // translucent divider opaque.
    rule->setStyleSheet(
        QStringLiteral("color: %1; background: %1;").arg(theme.divider.name(QColor::HexArgb)));
    ml->addWidget(rule);
    ml->addWidget(
        metricTile(s.matchedEntriesTitle(), matched, QStringLiteral("home-match-count-pill"), true),
        1);
    ol->addWidget(metrics);

    ol->addWidget(makeLabel(s.quickFiltersTitle(), theme.text.labelLarge.withWeight(700),
                            theme.scheme.onSurface, overview));
    const CalendarQuickPreset preset = activePreset();
    struct QuickChip {
        QString key;
        QString text;
        AppGlyph glyph;
        bool selected;
        std::function<void()> action;
    };
    const std::vector<QuickChip> chips = {
        {QStringLiteral("home-quick-filter-all"), s.viewAll(), AppGlyph::grid,
         m_filter.mode == CalendarFilterMode::all, [this] { clearFilter(); }},
        {QStringLiteral("home-quick-filter-today"), s.today(), AppGlyph::calendarDay,
         preset == CalendarQuickPreset::today, [this] { selectToday(); }},
        {QStringLiteral("home-quick-filter-last-7-days"), s.last7Days(), AppGlyph::calendar,
         preset == CalendarQuickPreset::last7Days, [this] { selectLast7Days(); }},
        {QStringLiteral("home-quick-filter-this-month"), s.thisMonth(), AppGlyph::calendar,
         preset == CalendarQuickPreset::thisMonth, [this] { selectThisMonth(); }},
    };
    auto* chipRow = new ChipFlow(overview);
    chipRow->setObjectName(QStringLiteral("home-quick-filters"));
    for (int i = 0; i < int(chips.size()); ++i) {
        // Being a child of chipRow is enough for ChipFlow, which has no layout to be added to.
        auto* chip = new Pill(chips[i].text, chipRow);
        chip->setObjectName(chips[i].key);
        chip->setGlyph(chips[i].glyph);
        chip->setSelected(chips[i].selected);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setOnPressed(chips[i].action);
    }
    ol->addWidget(chipRow);
    layout->addWidget(overview);
    if (QWidget* card = buildOnThisDayCard(
            m_onThisDay, [this](const OnThisDayYear& y) { setFilter(onThisDayFilter(y)); }, panel))
        layout->addWidget(card);

    // Custom filters.
    auto* custom = new HomeCardFrame(panel);
    custom->setObjectName(QStringLiteral("home-calendar-filter-panel"));
    auto* cl = new QVBoxLayout(custom);
    cl->setContentsMargins(18, 18, 18, 18);
    cl->setSpacing(10);
    cl->addWidget(makeLabel(s.customFiltersTitle(), theme.text.labelLarge.withWeight(700),
                            theme.scheme.onSurface, custom));
    const bool day = m_filter.mode == CalendarFilterMode::day;
    const bool range = m_filter.mode == CalendarFilterMode::range;
    // The option in use shows the chosen date as its subtitle and offers to change it; the other
    // describes what it does. The range option below follows the same pattern.
    auto* dayOption = new SidebarFilterOption(
        AppGlyph::calendarDay, day ? s.changeDate() : s.pickDate(),
        day ? m_filter.selectionLabel(s, now) : s.singleDateFilter(), day, custom);
    dayOption->setObjectName(QStringLiteral("home-filter-day-option"));
    connect(dayOption, &QAbstractButton::clicked, this, [this] { launchGuarded(this, pickDay()); });
    auto* rangeOption = new SidebarFilterOption(
        AppGlyph::calendar, range ? s.changeDateRange() : s.pickDateRange(),
        range ? m_filter.selectionLabel(s, now) : s.rangeFilter(), range, custom);
    rangeOption->setObjectName(QStringLiteral("home-filter-range-option"));
    connect(rangeOption, &QAbstractButton::clicked, this,
            [this] { launchGuarded(this, pickRange()); });
    cl->addWidget(dayOption);
    cl->addWidget(rangeOption);
    layout->addWidget(custom);
    // Takes up spare height, so the cards stay at the top at their own size when the column is
    // taller than they are.
    layout->addStretch(1);
    return panel;
}

QWidget* HomeList::buildEmptyState() {
    const AppStrings s = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    // This card is built only when nothing is shown and no search is open. If there are entries,
    // the date filter must have hidden them, and the button clears it; otherwise the diary is
    // empty and the button starts a first entry.
    const bool filteredOut = !m_entries.isEmpty();
    auto* card = new EmptyStateCard;
    card->setObjectName(QStringLiteral("home-empty-state"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 30, 28, 30);
    layout->setSpacing(12);
    layout->addWidget(new EmptyStateIcon(card), 0, Qt::AlignHCenter);
    auto* title = makeLabel(filteredOut ? m_filter.emptyStateTitle(s) : s.noEntriesYet(),
                            theme.text.titleLarge.withWeight(800), theme.scheme.onSurface, card);
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(QStringLiteral("home-empty-title"));
    layout->addWidget(title);
    auto* hint = makeLabel(filteredOut ? s.calendarFilterEmptyHint() : s.firstEntryPrompt(),
                           theme.text.bodyMedium, theme.mutedText(), card);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    auto* button = new ActionButton(filteredOut ? s.clearDateFilter() : s.newEntry(), card);
    button->setObjectName(filteredOut ? QStringLiteral("home-empty-clear-filter")
                                      : QStringLiteral("home-empty-new-entry"));
    button->setGlyph(filteredOut ? AppGlyph::close : AppGlyph::plus);
    button->setVariant(ActionButtonVariant::tinted);
    if (filteredOut) {
        button->setOnPressed([this] { clearFilter(); });
    } else {
        button->setOnPressed([this] {
            // Through the shell, so a navigation guard still gets its say.
            for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
                if (auto* shell = qobject_cast<DiaryShell*>(w)) {
                    shell->requestNavigation(QStringLiteral("/editor"));
                    return;
                }
            }
            // Reached only when the list stands outside a shell.
            if (m_context.router) m_context.router->go(QStringLiteral("/editor"));
        });
    }
    layout->addWidget(button, 0, Qt::AlignHCenter);
    return card;
}

QWidget* HomeList::buildSearchEmptyState() {
    const AppStrings s = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    auto* card = new EmptyStateCard;
    card->setObjectName(QStringLiteral("home-search-empty-state"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 30, 28, 30);
    layout->setSpacing(12);
    layout->addWidget(new EmptyStateIcon(card), 0, Qt::AlignHCenter);
    // Names the query these results belong to; the field may already hold a newer text whose
    // search is still running.
    auto* title = makeLabel(s.noSearchResults(m_appliedQuery),
                            theme.text.titleLarge.withWeight(800), theme.scheme.onSurface, card);
    // The query is the user's text: never read as markup.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(QStringLiteral("home-empty-title"));
    layout->addWidget(title);
    auto* hint = makeLabel(s.searchEmptyHint(), theme.text.bodyMedium, theme.mutedText(), card);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    auto* button = new ActionButton(s.clearSearch(), card);
    button->setObjectName(QStringLiteral("home-empty-clear-search"));
    button->setGlyph(AppGlyph::close);
    button->setVariant(ActionButtonVariant::tinted);
    // Clearing the field emits textChanged, and the empty search that follows brings back the
    // entries of the current filter, which itself is left alone.
    button->setOnPressed([this] { m_searchField->clear(); });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    return card;
}

// ---------------------------------------------------------------- HomePage

HomePage::HomePage(const PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("home-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new DiaryShell(context, this);
    m_shell->setShowTitleBar(false);
    layout->addWidget(m_shell);

    // Spinner, message and list share one column, and refresh() shows or hides each of them by the
    // state of the diary.
    m_body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ActivityIndicator(m_body);
    m_message = new QLabel(m_body);
    m_message->setObjectName(QStringLiteral("home-load-error"));
    // The text contains an error message from elsewhere, which is shown literally and not read as
    // markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_list = new HomeList(context, m_body);
    bodyLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    bodyLayout->addWidget(m_message, 1);
    bodyLayout->addWidget(m_list, 1);
    m_shell->setBody(m_body);

    auto* newEntry = new ActionButton;
    // Given as a function rather than a finished text, so the label can be asked for again in the
    // current language.
    newEntry->setLabelSource([] { return AppStrings::current().newEntry(); });
    newEntry->setObjectName(QStringLiteral("home-new-entry-button"));
    newEntry->setGlyph(AppGlyph::plus);
    newEntry->setMinHeight(54);
    newEntry->setOnPressed([this] { m_shell->requestNavigation(QStringLiteral("/editor")); });
    m_shell->setPrimaryAction(newEntry);
    // The button belongs to the shell and not to the list, so the list has to be told to put it at
    // the end of the tab order.
    m_list->setTabFollower(newEntry);

    if (AppContainer* c = m_context.container) {
        c->observe(diaryControllerProvider, this, [this] { refresh(); });
        c->observe(appDisplayNameControllerProvider, this, [this] { refreshTitle(); });
        // The switch only refills the strips of the cards; the list and its
        // measured rows stay.
        c->observe(diaryListVisualMediaVisibilityControllerProvider, this,
                   [this] { refreshVisualMedia(); });
    }
    // Takes in the state as it stands now; the observers above are there for later changes.
    refreshVisualMedia();
    refresh();
    refreshTitle();
    // Look back's calendar asks for one day with "/?day=yyyy-MM-dd".
    const QDate day = QDate::fromString(m_context.match.query.queryItemValue(QStringLiteral("day")),
                                        QStringLiteral("yyyy-MM-dd"));
    // Comes after the list has restored its remembered filter, so a day in the address replaces
    // it. A missing day, or one that does not exist such as 2024-02-30, gives an invalid date and
    // leaves the remembered filter in place.
    if (day.isValid()) m_list->setFilter(CalendarFilter::forDay(day));
}

void HomePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The error text is put together from translated strings, so it is made again here, like
        // the title. HomeList answers the language change for its own panels.
        refresh();
        refreshTitle();
    }
    QWidget::changeEvent(event);
}

void HomePage::refreshTitle() {
    if (!m_context.container) return;
    auto controller = m_context.container->read(appDisplayNameControllerProvider);
    // The title depends on both the stored name and the language, so a change of either leads
    // here.
    m_shell->setTitle(resolveAppDisplayName(controller->state(), AppStrings::current()));
}

void HomePage::refreshVisualMedia() {
    if (!m_context.container) return;
    auto visibility = m_context.container->read(diaryListVisualMediaVisibilityControllerProvider);
    const auto& vis = visibility->state();
    // Loading or failed counts as shown.
    m_list->setShowVisualMedia(vis.hasValue() ? vis.value() : true);
}

void HomePage::refresh() {
    if (!m_context.container) return;
    auto controller = m_context.container->read(diaryControllerProvider);
    const auto& state = controller->state();
    // The rows go in first: a list shown for the first time is then laid out
    // once, with them, rather than empty and again.
    if (state.hasValue()) m_list->setEntries(state.value());
    // Each part follows its own flag of the state; nothing here assumes that exactly one of them
    // is set.
    m_spinner->setVisible(state.isLoading());
    m_message->setVisible(state.hasError());
    m_list->setVisible(state.hasValue());
    if (state.hasError()) {
        const DiaryTheme& theme = ThemeHub::current();
        m_message->setText(AppStrings::current().failedToLoadEntries(state.errorMessage()));
        m_message->setFont(theme.text.bodyLarge.font());
        QPalette pal = m_message->palette();
        pal.setColor(QPalette::WindowText, theme.scheme.error);
        m_message->setPalette(pal);
    }
}

QWidget* createHomePage(const PageContext& context) {
    // Made without a parent, so the caller has to place the page in a parent or delete it.
    return new HomePage(context);
}

}  // namespace velmora
