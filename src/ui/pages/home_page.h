#pragma once

#include "core/domain/diary_entry.h"
#include "core/lookback/look_back.h"
#include "kit/app_router.h"
#include "ui/models/home_filter.h"

#include <QPointer>
#include <QWidget>

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;

namespace velmora {

class DiaryShell;
class HomeSearchField;
class SearchCorpus;
class VirtualEntryList;
class Pill;

// The list of active entries with its day filter: side panel on wide windows,
// filter card above the list on narrow ones.
class HomeList : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideAbove = 960;

    HomeList(const PageContext& context, QWidget* parent = nullptr);
    ~HomeList() override;
    void setEntries(const QList<DiaryEntry>& entries);
    void setShowVisualMedia(bool show);

    // Today is read from the clock unless a test fixes it.
    void setTodayForTesting(QDate today);
    QDate today() const;

    const CalendarFilter& filter() const { return m_filter; }
    void setFilter(const CalendarFilter& filter);
    // The control Tab reaches after the list and its sidebar.
    void setTabFollower(QWidget* follower);
    // The entries shown: the search's matches (when there is a search) within
    // the day filter, newest first.
    QList<DiaryEntry> filteredEntries() const;
    CalendarQuickPreset activePreset() const { return m_filter.activePreset(today()); }
    SelectableDateBounds selectableBounds() const {
        return resolveSelectableBounds(m_entries, today());
    }
    bool isWideLayout() const { return m_wide; }
    VirtualEntryList* list() const { return m_list; }

    void clearFilter() { setFilter(CalendarFilter::all()); }
    void selectToday() { setFilter(CalendarFilter::today(today())); }
    void selectLast7Days() { setFilter(CalendarFilter::last7Days(today())); }
    void selectThisMonth() { setFilter(CalendarFilter::thisMonth(today())); }
    QCoro::Task<void> pickDay();
    QCoro::Task<void> pickRange();

    // The search field (Control+F focuses it, Escape clears it). Each change
    // starts a query off the UI thread; a newer one replaces an older one.
    HomeSearchField* searchField() const { return m_searchField; }
    // Whether the list shows the results of a search now.
    bool isSearching() const { return m_matches.has_value(); }
    const QStringList& highlightTerms() const { return m_highlightTerms; }
    // How many times the panels around the list were built (each is a sidebar,
    // headers and the list's rows).
    int buildCountForTesting() const { return m_buildCount; }

Q_SIGNALS:
    // The results of the latest query (or the end of a search) are on screen.
    void searchApplied();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void rebuildParts();
    void rebuildLayout();
    void chainSidebarTabStops();
    QWidget* buildSidebar();
    QWidget* buildNarrowHeader();
    QWidget* buildSectionHeader(bool withCount);
    QString sectionTitle() const;
    // Works out the entries shown once per change of the list, filter or search.
    void narrow();
    // Brings a search's results on screen: the counts, the section header, the
    // empty state and the list, leaving the sidebar and the filter card be.
    void showResults();
    void refreshSectionHeader();
    QWidget* buildEmptyState();
    void openEditor(const DiaryEntry& entry);
    void startSearch();
    QCoro::Task<void> search(QString text, int generation);
    // matches: by position in m_entries, or none when no search is open.
    void applySearch(std::optional<std::vector<char>> matches, QStringList terms, QString query);
    void focusSearch();
    QWidget* buildSearchEmptyState();

    PageContext m_context;
    // Where the filter and the place are kept between visits (owned by the container).
    QPointer<QObject> m_memory;
    QList<DiaryEntry> m_entries;
    CalendarFilter m_filter;
    std::optional<QDate> m_fixedToday;
    bool m_wide = false;
    bool m_layoutBuilt = false;
    int m_buildCount = 0;
    bool m_showVisualMedia = true;
    VirtualEntryList* m_list = nullptr;
    QPointer<QScrollArea> m_sidebar;
    QPointer<QWidget> m_tabFollower;
    QWidget* m_row = nullptr;
    HomeSearchField* m_searchField = nullptr;
    // The folded texts of m_entries, made at the first query after a change.
    std::shared_ptr<const SearchCorpus> m_corpus;
    // Whether each of m_entries matches the open search (none when closed).
    std::optional<std::vector<char>> m_matches;
    QStringList m_highlightTerms;
    QString m_appliedQuery;
    int m_searchGeneration = 0;
    // Worked out once per list of entries, not on every rebuild.
    QList<OnThisDayYear> m_onThisDay;
    // Positions in m_entries within the day filter, then within the search's
    // matches: a keystroke narrows positions, not copies of entries.
    std::vector<int> m_inFilter;
    std::vector<int> m_shown;
    // The parts a search result changes, updated in place.
    QPointer<QWidget> m_matchTile;
    QPointer<QLabel> m_matchValue;
    QPointer<QLabel> m_matchedLabel;
    QPointer<QWidget> m_sectionHeader;
    QPointer<Pill> m_countPill;
    QString m_sectionHeaderTitle;
};

// The first screen: the shell with the entry list, or its loading and error
// states, and the floating New Entry button.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(const PageContext& context, QWidget* parent = nullptr);
    HomeList* homeList() const { return m_list; }
    DiaryShell* shell() const { return m_shell; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshVisualMedia();
    void refreshTitle();

    PageContext m_context;
    DiaryShell* m_shell;
    QWidget* m_body;
    QLabel* m_message;
    QWidget* m_spinner;
    HomeList* m_list = nullptr;
};

QWidget* createHomePage(const PageContext& context);

}  // namespace velmora
