/*
 * Shows the moods to choose from as pills and keeps that choice in step with the mood library.
 * EditorMoodArea observes the library's controller and, on each change, shows a spinner, an error
 * text or a newly built MoodSelector. It remembers the selected id itself, so the mark survives a
 * rebuild and can be set while no selector exists. A press travels from the pill through the
 * selector to the callback given to the area.
 */
#include "ui/pages/mood_selector.h"

#include "kit/activity_spinner.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"
#include "ui/pages/editor_layout.h"
#include "ui/widgets/widget_strings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kEmojiSize = 18;

// A pill whose leading emoji is drawn at the editor's emoji size.
class MoodPill : public Pill {
public:
    MoodPill(const DiaryMood& mood, const QString& label, QWidget* parent) : Pill(label, parent) {
        // setSelectedId() finds pills by this name, so the prefix has to be the same in both
        // places.
        setObjectName(QStringLiteral("editor-mood-") + mood.id);
        setLeading(mood.emoji);
        setLeadingPixelSize(kEmojiSize);
        setCursor(Qt::PointingHandCursor);
    }
};

}  // namespace

MoodSelector::MoodSelector(QList<DiaryMood> moods, QString selectedId,
                           std::function<void(const QString&)> onSelected, QWidget* parent)
    : QWidget(parent),
      m_moods(std::move(moods)),
      m_selectedId(std::move(selectedId)),
      m_onSelected(std::move(onSelected)) {
    setObjectName(QStringLiteral("editor-mood-selector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_row = new WrapRow(this);
    layout->addWidget(m_row);
    const AppStrings s = stringsOf(this);
    for (const DiaryMood& mood : m_moods) {
        auto* pill = new MoodPill(mood, s.moodLabel(mood), m_row);
        pill->setSelected(mood.id == m_selectedId);
        const QString id = mood.id;
        pill->setOnPressed([this, id] {
            // Only reports the id. The stored selection changes when the owner answers with
            // setSelectedId().
            if (m_onSelected) m_onSelected(id);
        });
        m_row->add(pill);
    }
}

void MoodSelector::setSelectedId(const QString& id) {
    m_selectedId = id;
    for (QWidget* item : m_row->items()) {
        if (auto* pill = qobject_cast<Pill*>(item)) {
            // Visits all pills, so the previous one is unmarked in the same pass; an id that
            // matches no pill leaves none selected.
            pill->setSelected(pill->objectName() == QStringLiteral("editor-mood-") + id);
        }
    }
}

int MoodSelector::heightForWidth(int width) const {
    // The row's height is the full height only because the layout around it has zero margins.
    return m_row->heightForWidth(width);
}

EditorMoodArea::EditorMoodArea(AppContainer* container,
                               std::function<void(const QString&)> onSelected, QWidget* parent)
    : QWidget(parent), m_container(container), m_onSelected(std::move(onSelected)) {
    setObjectName(QStringLiteral("editor-mood-area"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ActivitySpinner(22, this);
    m_spinner->setObjectName(QStringLiteral("editor-mood-loading"));
    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("editor-mood-failure"));
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    layout->addWidget(m_spinner);
    layout->addWidget(m_failure);
    // The spinner and the failure label must exist by now, as refresh() uses both without a check.
    // Without a container nothing is observed, and the call below shows the built-in moods.
    if (m_container) {
        m_container->observe(moodLibraryControllerProvider, this, [this] { refresh(); });
    }
    refresh();
}

void EditorMoodArea::showSelection(const QString& resolvedId) {
    m_selectedId = resolvedId;
    // There is no selector while the library loads or has failed; the id stored above is then used
    // when the next one is built.
    if (m_selector) m_selector->setSelectedId(resolvedId);
}

void EditorMoodArea::refresh() {
    std::shared_ptr<MoodLibraryController> library;
    if (m_container) library = m_container->read(moodLibraryControllerProvider);
    const bool loading = library && library->state().isLoading();
    const bool failed = library && library->state().hasError();
    m_spinner->setVisible(loading);
    m_failure->setVisible(failed);
    if (failed) {
        m_failure->setText(stringsOf(this).failedToLoadMoods(library->state().errorMessage()));
        m_failure->setStyleSheet(
            QStringLiteral("color: %1;").arg(ThemeHub::current().scheme.error.name()));
    }
    if (m_selector) {
        // The old selector is hidden at once but deleted later, because a refresh may be set off
        // by a press on one of its own pills, whose handler is then still running.
        m_selector->hide();
        m_selector->deleteLater();
        m_selector = nullptr;
    }
    // m_selector stays null on this path, so selector() can return null.
    if (loading || failed) return;
    QList<DiaryMood> moods;
    if (library && library->state().hasValue()) moods = library->state().value();
    // Also covers a missing container and a state without a value, so there is always something to
    // pick once loading has ended without an error.
    if (moods.isEmpty()) moods = DiaryMood::defaults();
    // The callback is copied, not moved, since the next rebuild needs it again.
    m_selector = new MoodSelector(moods, m_selectedId, m_onSelected, this);
    layout()->addWidget(m_selector);
}

}  // namespace velmora
