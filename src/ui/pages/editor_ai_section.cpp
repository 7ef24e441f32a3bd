/*
 * Builds the editor section that asks for an AI analysis of the draft and shows the result in a
 * body that opens and closes. The draft holds the shared state: whether the result is open,
 * whether an analysis is running, the analysis itself and the tags. Handlers write to the draft,
 * and its changed signal leads to sync(), which brings the widgets in line and rebuilds the body
 * when the content key differs. analyzeWithAi() starts the analyze() coroutine and handles its
 * exceptions. Since the section or the draft may be destroyed while the request runs, both are
 * held through QPointer and checked after the wait.
 */
#include "ui/pages/editor_ai_section.h"

#include "core/ai/diary_ai_failure_message.h"
#include "core/ai/diary_ai_providers.h"
#include "core/ai/diary_ai_service.h"
#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/editor/editor_draft.h"
#include "core/editor/editor_moods.h"
#include "core/settings/diary_ai_visibility_controller.h"
#include "core/settings/settings_providers.h"
#include "kit/action_button.h"
#include "kit/app_glyphs.h"
#include "kit/app_snack_bar.h"
#include "kit/context_tooltip.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"
#include "ui/pages/editor_part_widgets.h"
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/widget_strings.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

// Text cut with an ellipsis after a number of lines, painted in the muted colour.
class EditorElidedText : public QWidget {
public:
    // Layouts ask for heightForWidth() only when the size policy carries the flag. Mouse events
    // pass through, so a click on the text reaches the title block around it.
    explicit EditorElidedText(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnThemeChange(this);
    }
    // sync() calls this on every run; the early return spares a new layout and repaint when
    // nothing differs. A change of the line limit alone can alter the height, so it counts as a
    // change too.
    void setText(const QString& text, int maxLines) {
        if (text == m_text && maxLines == m_maxLines) return;
        m_text = text;
        m_maxLines = maxLines;
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    QStringList visibleLines() const { return layoutLines(m_text, font(), width(), m_maxLines); }
    bool hasHeightForWidth() const override { return true; }
    // Uses the same line breaking as the painting, so the height reserved fits the lines drawn.
    // Rounded up so the last line is not clipped: three lines of 16.3 px need 48.9 and get 49.
    int heightForWidth(int w) const override {
        const int lines = int(layoutLines(m_text, font(), w, m_maxLines).size());
        return int(std::ceil(lines * QFontMetricsF(font()).lineSpacing()));
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    // Lets a layout squeeze the text to any width; what no longer fits is cut by the line limit.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(ThemeHub::current().mutedText());
        p.setFont(font());
        const qreal lh = QFontMetricsF(font()).lineSpacing();
        const QStringList lines = visibleLines();
        for (int i = 0; i < lines.size(); ++i) {
            p.drawText(QRectF(0, i * lh, width(), lh), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        }
    }

private:
    QString m_text;
    int m_maxLines = 2;
};

namespace {

// The title block: tapping it flips the result open or closed.
class TapArea : public QWidget {
public:
    TapArea(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release and only inside the widget, so dragging off the block before letting go
    // cancels the tap.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

// The expand/collapse arrow: pointing down while closed, up while open.
class ExpandArrow : public QAbstractButton {
public:
    explicit ExpandArrow(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
        // The button keeps no checked state of its own; the direction comes from setExpanded(),
        // which sync() feeds from the draft.
        setCheckable(false);
        repaintOnThemeChange(this);
    }
    void setExpanded(bool expanded) {
        m_expanded = expanded;
        update();
    }
    bool isExpanded() const { return m_expanded; }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre first, so the glyph turns about its middle. The y axis
        // points down, so +90 degrees is clockwise and turns the right chevron downwards.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_expanded ? -90 : 90);
        paintGlyph(p, AppGlyph::chevronRight, QRectF(-10, -10, 20, 20), theme.mutedText());
    }

private:
    bool m_expanded = false;
};

// Sums up what the body is built from, so that sync() can tell whether a rebuild is needed. An
// open section with emotional on, suggestion off and a language other than Chinese gives "1100|",
// followed by the analysis as JSON if there is one. Anything new that rebuildBody() depends on
// must be added here, or the body will go stale.
QString bodyKeyOf(const std::optional<DiaryEntryAiAnalysis>& shown, bool expanded, bool emotional,
                  bool suggestion, bool chinese) {
    QString key =
        QStringLiteral("%1%2%3%4|").arg(expanded).arg(emotional).arg(suggestion).arg(chinese);
    if (shown) key += QString::fromStdString(shown->toJson().dump());
    return key;
}

}  // namespace

// Builds the fixed widgets once; later changes go through sync(). Both the draft and the container
// may be null, in which case the section still builds but cannot start an analysis.
EditorAiSection::EditorAiSection(EditorDraft* draft, const PageContext& context, QWidget* parent)
    : QWidget(parent), m_draft(draft), m_context(context) {
    setObjectName(QStringLiteral("editor-ai-section"));
    const DiaryTheme& theme = ThemeHub::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new EditorCardFrame(this);
    outer->addWidget(frame);
    QVBoxLayout* column = frame->column();
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    m_headerRow = new QHBoxLayout;
    m_headerRow->setSpacing(8);
    auto* titleBlock = new TapArea([this] { toggleExpanded(); }, frame);
    titleBlock->setObjectName(QStringLiteral("editor-ai-title-block"));
    auto* titleColumn = new QVBoxLayout(titleBlock);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    m_title = editorPlainLabel(QString(), theme.text.titleMedium.withWeight(800),
                               theme.scheme.onSurface, titleBlock);
    m_title->setObjectName(QStringLiteral("editor-ai-title"));
    m_title->setWordWrap(false);
    // The label would otherwise be the target of the click; this way the title block gets it.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_info = new ContextTooltip(QString(), titleBlock);
    m_info->setObjectName(QStringLiteral("editor-ai-info"));
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_info);
    titleRow->addStretch(1);
    titleColumn->addLayout(titleRow);
    m_analyzedAt = new EditorElidedText(titleBlock);
    m_analyzedAt->setObjectName(QStringLiteral("editor-ai-analyzed-at"));
    m_analyzedAt->setFont(theme.text.bodySmall.font());
    titleColumn->addWidget(m_analyzedAt);
    m_headerRow->addWidget(titleBlock, 1, Qt::AlignTop);
    auto* arrow = new ExpandArrow(frame);
    arrow->setObjectName(QStringLiteral("editor-ai-toggle"));
    connect(arrow, &QAbstractButton::clicked, this, [this] { toggleExpanded(); });
    m_arrow = arrow;
    m_headerRow->addWidget(arrow, 0, Qt::AlignTop);
    column->addLayout(m_headerRow);

    m_analyzeButton = new ActionButton(QString(), frame);
    m_analyzeButton->setObjectName(QStringLiteral("editor-ai-analyze-button"));
    m_analyzeButton->setGlyph(AppGlyph::bolt);
    m_analyzeButton->setVariant(ActionButtonVariant::filled);
    m_analyzeButton->setMinHeight(42);
    m_analyzeButton->setPadding(QMargins(14, 10, 14, 10));
    // Placed beside the arrow to begin with; placeButton() moves it when the width calls for it.
    m_headerRow->addWidget(m_analyzeButton, 0, Qt::AlignTop);

    m_narrowRow = new QHBoxLayout;
    m_narrowRow->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the button to the right end when it sits in this row.
    m_narrowRow->addStretch(1);
    column->addLayout(m_narrowRow);

    m_body = new QWidget(frame);
    m_body->setObjectName(QStringLiteral("editor-ai-body"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(10);
    column->addWidget(m_body);

    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] {
        const DiaryTheme& t = ThemeHub::current();
        restyleEditorLabel(m_title, t.text.titleMedium.withWeight(800), t.scheme.onSurface);
        // Colours and fonts are fixed when the body's labels are made and the theme is not part of
        // the key, so the key is emptied to force a rebuild.
        m_bodyKey.clear();
        sync();
    });
    if (m_draft) connect(m_draft, &EditorDraft::changed, this, [this] { sync(); });
    observeSettings();
    // Comes last because sync() touches every widget made above.
    sync();
}

EditorAiSection::~EditorAiSection() = default;

// The first switch shows or hides the whole section, while the other two affect just the blocks in
// the body. The closing call applies the current value at once instead of waiting for a change.
void EditorAiSection::observeSettings() {
    if (!m_context.container) return;
    AppContainer& c = *m_context.container;
    c.observe(diaryAiVisibilityControllerProvider, this, [this] { applyVisibility(); });
    c.observe(emotionalCompanionVisibilityControllerProvider, this, [this] { sync(); });
    c.observe(problemSuggestionVisibilityControllerProvider, this, [this] { sync(); });
    applyVisibility();
}

// Without a container the section counts as switched on.
void EditorAiSection::applyVisibility() {
    bool on = true;
    if (m_context.container) {
        on = resolveSwitch(m_context.container->read(diaryAiVisibilityControllerProvider)->state());
    }
    // Repeated notifications with the same value stop here and do not call show() or hide() again.
    if (on == m_sectionShown) return;
    m_sectionShown = on;
    // A section not yet placed in a page must not open as a window of its own.
    if (!on) {
        hide();
    } else if (parentWidget()) {
        show();
    }
}

// Brings title, button and body in line with the draft and the switches. It can be called again at
// any time: the header is simply set anew, and the body is rebuilt only when its key has changed.
void EditorAiSection::sync() {
    if (m_context.container) {
        AppContainer& c = *m_context.container;
        m_emotionalShown =
            resolveSwitch(c.read(emotionalCompanionVisibilityControllerProvider)->state());
        m_suggestionShown =
            resolveSwitch(c.read(problemSuggestionVisibilityControllerProvider)->state());
    }
    const AppStrings s = stringsOf(this);
    const std::optional<DiaryEntryAiAnalysis> shown =
        m_draft ? m_draft->shownAnalysis() : std::nullopt;
    const bool expanded = m_draft && m_draft->showAiResult();
    const bool analysing = m_draft && m_draft->isAnalyzingAi();

    m_title->setText(s.diaryAiToolsTitle());
    m_info->setHelpText(s.diaryAiToolsHint());
    // The cast holds because the constructor stores an ExpandArrow in m_arrow.
    static_cast<ExpandArrow*>(m_arrow)->setExpanded(expanded);
    // The time gets two lines while closed and four while open. With no time to show, the label is
    // hidden as well as emptied, so the layout gives it no room or spacing.
    if (shown && shown->analyzedAt) {
        m_analyzedAt->setText(s.aiAnalyzedAtLabel(*shown->analyzedAt), expanded ? 4 : 2);
        m_analyzedAt->show();
    } else {
        m_analyzedAt->setText(QString(), 2);
        m_analyzedAt->hide();
    }

    // A running analysis takes precedence over an existing result, so a repeat run shows the
    // analysing label and not the one for analysing again.
    m_analyzeButton->setLabel(analysing ? s.analyzingDiaryWithAi()
                              : shown   ? s.reanalyzeDiaryWithAi()
                                        : s.analyzeDiaryWithAi());
    m_analyzeButton->setLoading(analysing);
    m_analyzeButton->setDimWhileLoading(true);
    // An empty action takes the click away from the button while a run is going or the draft
    // blocks writes. The action is put back once, when the block has ended and the button has
    // none.
    const bool blocked = !m_draft || analysing || m_draft->isBlockingWrites();
    if (blocked) {
        m_analyzeButton->setOnPressed({});
    } else if (!m_analyzeButton->hasAction()) {
        m_analyzeButton->setOnPressed([this] { analyzeWithAi(); });
    }

    const QString key =
        bodyKeyOf(shown, expanded, m_emotionalShown, m_suggestionShown, s.isChinese());
    if (key != m_bodyKey) {
        // Stored before the rebuild, so the key already matches the body being built.
        m_bodyKey = key;
        rebuildBody();
    }
    // Selection follows the tags without rebuilding: a pill may be the one being tapped.
    for (Pill* pill : m_tagPills) pill->setSelected(m_draft && m_draft->hasTag(pill->text()));
}

// Empties the body and fills it from the draft. It deletes the old widgets at once, including the
// pills, so it must not run from a pill's own handler; toggling a tag leaves the key as it was and
// therefore does not lead here. The new pills get their selected state from sync(), right after
// this returns.
void EditorAiSection::rebuildBody() {
    // These are plain pointers to widgets deleted just below; left in the list, they would dangle
    // when sync() next walks it.
    m_tagPills.clear();
    // takeAt() hands over the layout item but not its widget's lifetime, so both are deleted.
    // Deleting a panel takes its heading and content along as children.
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool expanded = m_draft && m_draft->showAiResult();
    m_body->setVisible(expanded);
    // A closed section keeps no content. Past this point the draft is known to exist, since
    // expanded requires it.
    if (!expanded) return;
    const DiaryTheme& theme = ThemeHub::current();
    const AppStrings s = stringsOf(this);
    const std::optional<DiaryEntryAiAnalysis> shown = m_draft->shownAnalysis();
    if (!shown) {
        auto* hint = editorPlainLabel(s.diaryAiToolsHint(), theme.text.bodyMedium,
                                      theme.mutedText(), m_body);
        hint->setObjectName(QStringLiteral("editor-ai-hint"));
        m_bodyLayout->addWidget(hint);
        hint->show();
        return;
    }
    // Wraps a piece of content in a titled panel and appends it, so the order of the calls below
    // is the order on screen.
    auto block = [&](const QString& key, const QString& heading, QWidget* content) {
        auto* panel = new EditorTintedPanel(m_body);
        panel->setObjectName(QStringLiteral("editor-ai-block-") + key);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(6);
        layout->addWidget(editorPlainLabel(heading, theme.text.labelLarge.withWeight(700),
                                           theme.scheme.onSurface, panel));
        // The content is made without a parent; from here the panel owns it, and it goes when the
        // body is cleared.
        content->setParent(panel);
        layout->addWidget(content);
        m_bodyLayout->addWidget(panel);
        // Shown now, not on the layout's next turn, so the section never shows half a body.
        panel->show();
    };
    auto text = [&](const QString& value) {
        auto* label =
            editorPlainLabel(value, theme.text.bodyMedium, theme.scheme.onSurface, nullptr);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setObjectName(QStringLiteral("editor-ai-text"));
        return label;
    };
    // The overview block appears even without text, with a placeholder in its place, whereas the
    // two optional blocks below are left out when switched off or empty.
    const QString overview = shown->overviewText.trimmed();
    block(QStringLiteral("overview"), s.aiOverviewSectionTitle(),
          text(overview.isEmpty() ? s.aiSummaryEmpty() : overview));
    // The emptiness check has to come before the dereference inside the block.
    if (m_emotionalShown && !EditorDraft::isAiSectionTextEmpty(shown->emotionalSupportText)) {
        block(QStringLiteral("emotional"), s.emotionalCompanionLabel(),
              text(shown->emotionalSupportText->trimmed()));
    }
    if (m_suggestionShown && !EditorDraft::isAiSectionTextEmpty(shown->questionSuggestionText)) {
        block(QStringLiteral("suggestion"), s.problemSuggestionSectionTitle(),
              text(shown->questionSuggestionText->trimmed()));
    }
    const QStringList tags = EditorDraft::normalizedAiTags(shown->suggestedTags);
    QWidget* tagContent;
    if (tags.isEmpty()) {
        tagContent = text(s.aiNoTagsSuggested());
        // Replaces the general object name given by text().
        tagContent->setObjectName(QStringLiteral("editor-ai-no-tags"));
    } else {
        auto* row = new WrapRow(nullptr, 8);
        row->setObjectName(QStringLiteral("editor-ai-suggested-tags"));
        for (const QString& tag : tags) {
            auto* pill = new Pill(tag, row);
            pill->setObjectName(QStringLiteral("editor-ai-tag-") + tag);
            // The tag is captured by value because the loop's reference is gone by the time the
            // pill is tapped.
            pill->setOnPressed([this, tag] {
                if (m_draft) m_draft->toggleTag(tag);
            });
            row->add(pill);
            m_tagPills << pill;
        }
        tagContent = row;
    }
    block(QStringLiteral("tags"), s.aiSuggestedTagsLabel(), tagContent);
}

// Changes just the draft; arrow and body follow when its changed signal runs sync().
void EditorAiSection::toggleExpanded() {
    if (m_draft) m_draft->setShowAiResult(!m_draft->showAiResult());
}

// Moves the button between the header row and the row below it when the width crosses wideFrom.
// The early return keeps ordinary resizing from touching the layouts. Taking a widget out of a
// layout leaves its parent alone, so the button remains a child of the frame throughout.
void EditorAiSection::placeButton() {
    const bool beside = width() >= wideFrom;
    if (beside == m_buttonBeside) return;
    m_buttonBeside = beside;
    if (beside) {
        m_narrowRow->removeWidget(m_analyzeButton);
        m_headerRow->addWidget(m_analyzeButton, 0, Qt::AlignTop);
    } else {
        m_headerRow->removeWidget(m_analyzeButton);
        m_narrowRow->addWidget(m_analyzeButton);
    }
}

void EditorAiSection::resizeEvent(QResizeEvent* event) {
    // Qt also sends a resize event before a widget is first shown, so the starting position is
    // settled here too.
    placeButton();
    QWidget::resizeEvent(event);
}

void EditorAiSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        // The key tells only Chinese from not Chinese, and the body's texts were fixed when it was
        // built, so it is emptied to have them made again.
        m_bodyKey.clear();
        sync();
    }
    QWidget::changeEvent(event);
}

// Checks the conditions again at the moment of the click, as the button's action reflects the last
// sync().
void EditorAiSection::analyzeWithAi() {
    if (!m_draft || m_draft->isAnalyzingAi() || m_draft->isBlockingWrites()) return;
    QPointer<EditorAiSection> self(this);
    QPointer<EditorDraft> draft = m_draft;
    // Handles exceptions leaving analyze(); a request that ends with an unsuccessful result is
    // reported there instead. Draft and section are checked separately: the running flag must be
    // cleared on a living draft even if the section is gone, while the message needs the section.
    launchGuarded(this, analyze(), [self, draft](std::exception_ptr) {
        if (draft) draft->setAnalyzingAi(false);
        if (self) {
            showAppSnackBar(self, stringsOf(self).diaryAiRequestFailed(), AppSnackBarTone::error);
        }
    });
}

// Runs one analysis from snapshot to message. Before the wait it may use its members freely; after
// it, nothing of the section may be touched until self has been checked.
QCoro::Task<void> EditorAiSection::analyze() {
    QPointer<EditorAiSection> self(this);
    QPointer<EditorDraft> draft = m_draft;
    if (!draft || !m_context.container) co_return;
    AppContainer& container = *m_context.container;
    // Read when the analysis starts; a switch still loading counts as on.
    const bool emotional =
        resolveSwitch(container.read(emotionalCompanionVisibilityControllerProvider)->state());
    const bool suggestion =
        resolveSwitch(container.read(problemSuggestionVisibilityControllerProvider)->state());
    // The shared pointer is held by the coroutine, so the service stays alive until the request
    // has ended.
    const std::shared_ptr<DiaryAiService> service = container.read(diaryAiServiceProvider);
    // Built once before the wait, together with the switches and the language, so the whole
    // request rests on values taken at its start.
    const DiaryEntry entry = draft->buildDraftEntry(moodsForResolving(container));
    const bool chinese = stringsOf(this).isChinese();
    draft->setAnalyzingAi(true);
    DiaryAiResult result;
    try {
        auto run = service->analyzeEntry(entry, emotional, suggestion, chinese);
        result = co_await std::move(run);
    } catch (...) {
        // Clears the flag so the draft does not stay marked as analysing, then passes the
        // exception on to the handler in analyzeWithAi(), which shows the message.
        if (draft) draft->setAnalyzingAi(false);
        throw;
    }
    // Cleared before the check of self, because a draft that outlives the section must not stay
    // marked as analysing. The result itself is dropped if either of the two is gone.
    if (draft) draft->setAnalyzingAi(false);
    if (!self || !draft) co_return;
    if (result.success) {
        std::optional<DiaryEntryAiAnalysis> analysis = result.analysis;
        // Stamps the time of arrival on the copy; sync() shows it under the title.
        if (analysis) analysis->analyzedAt = now();
        draft->setAiAnalysis(analysis);
        draft->setShowAiResult(true);
    }
    // Checked again because the draft's setters can run connected slots, and one of those may have
    // destroyed the section.
    if (!self) co_return;
    const AppStrings s = stringsOf(this);
    if (result.success && result.analysis) {
        showAppSnackBar(this, s.aiAnalysisReady(), AppSnackBarTone::success);
    } else {
        showAppSnackBar(this, diaryAiFailureMessage(s, result), AppSnackBarTone::error);
    }
}

}  // namespace velmora
