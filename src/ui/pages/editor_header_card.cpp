/*
 * Shows the state of an EditorDraft as chips, headline and creation time, with export and trash
 * buttons that hand their clicks to callbacks. refresh() copies the draft into the widgets and is
 * the one place where texts, colours and button states are set; placeActions() only arranges the
 * text block and the buttons by width. The buttons paint themselves and swap their glyph for a
 * turning indicator while their own operation runs.
 */
#include "ui/pages/editor_header_card.h"

#include "core/editor/editor_draft.h"
#include "kit/action_button.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"
#include "ui/widgets/widget_strings.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace velmora {

// ---------------------------------------------------------------- EditorHeaderAction

EditorHeaderAction::EditorHeaderAction(AppGlyph glyph, bool danger, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph), m_danger(danger) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The timer runs only while the button is busy. Twelve steps of 80 ms make one turn in 960 ms,
    // and after step 11 the count returns to 0.
    m_spin = new QTimer(this);
    m_spin->setInterval(80);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    repaintOnThemeChange(this);
}

void EditorHeaderAction::setBusy(bool busy) {
    // Repeated calls with the same state change nothing. refresh() passes the state each time, and
    // restarting the timer would hold up the animation.
    if (m_busy == busy) return;
    m_busy = busy;
    if (busy) {
        m_spin->start();
    } else {
        m_spin->stop();
    }
    update();
}

void EditorHeaderAction::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    const bool dark = theme.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(disabledOpacity);
    const QColor accent = m_danger ? theme.scheme.error : theme.scheme.onSurface;
    const QColor border = m_danger ? withAlpha(theme.scheme.error, 0.42)
                                   : withAlpha(theme.scheme.outlineVariant, dark ? 0.6 : 0.42);
    // Falls back to the surface colour when the theme gives no valid card colour.
    QColor fill = withAlpha(theme.cardColor().isValid() ? theme.cardColor() : theme.scheme.surface,
                            dark ? 0.6 : 0.52);
    // While pressed, a tenth of the accent colour is laid over the fill, so the danger button
    // turns slightly towards the error colour.
    if (isDown()) fill = alphaBlend(withAlpha(accent, 0.1), fill);
    // The inset of one pixel keeps the border inside the widget, where it is not clipped. A 46 by
    // 46 button gets a 44 by 44 box centred on 23, and its icon spans 13 to 33.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 16, 16);
    const QRectF icon(box.center().x() - 10, box.center().y() - 10, 20, 20);
    if (m_busy) {
        paintActivityIndicator(p, icon, accent, m_step);
    } else {
        paintGlyph(p, m_glyph, icon, accent);
    }
}

// ---------------------------------------------------------------- EditorHeaderCard

namespace {

Pill* chip(const QString& name, AppGlyph glyph, QWidget* parent) {
    auto* pill = new Pill(QString(), parent);
    pill->setObjectName(name);
    pill->setGlyph(glyph);
    // The chips only display state, so mouse events pass through to the widget below them.
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    return pill;
}

QLabel* plainLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Text is shown literally, and nothing in it is read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

EditorHeaderCard::EditorHeaderCard(EditorDraft* draft, std::function<QList<DiaryMood>()> moods,
                                   Actions actions, QWidget* parent)
    : EditorCardFrame(parent),
      m_draft(draft),
      m_moods(std::move(moods)),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("editor-header-card"));
    // The row stays empty until placeActions() fills it at the end of the constructor.
    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setSpacing(16);
    column()->addLayout(m_row);

    m_text = new QWidget(this);
    auto* text = new QVBoxLayout(m_text);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(10);
    m_modeChip = chip(QStringLiteral("editor-mode-chip"), AppGlyph::plus, m_text);
    text->addWidget(m_modeChip, 0, Qt::AlignLeft);
    m_headline = plainLabel(QStringLiteral("editor-headline"), m_text);
    text->addWidget(m_headline);
    m_createdAt = plainLabel(QStringLiteral("editor-created-at-label"), m_text);
    text->addWidget(m_createdAt);
    m_chips = new WrapRow(m_text);
    m_chips->setObjectName(QStringLiteral("editor-header-chips"));
    m_moodChip = chip(QStringLiteral("editor-mood-chip"), AppGlyph::heart, m_chips);
    m_unsavedChip = chip(QStringLiteral("editor-unsaved-chip"), AppGlyph::bolt, m_chips);
    m_attachmentChip =
        chip(QStringLiteral("editor-attachment-count-chip"), AppGlyph::photos, m_chips);
    m_tagChip = chip(QStringLiteral("editor-tag-count-chip"), AppGlyph::tag, m_chips);
    for (Pill* each : {m_moodChip, m_unsavedChip, m_attachmentChip, m_tagChip}) m_chips->add(each);
    text->addWidget(m_chips);

    m_actionsBox = new QWidget(this);
    auto* actionsRow = new QHBoxLayout(m_actionsBox);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(10);
    m_export = new EditorHeaderAction(AppGlyph::download, false, m_actionsBox);
    m_export->setObjectName(QStringLiteral("editor-export-button"));
    m_trash = new EditorHeaderAction(AppGlyph::bin, true, m_actionsBox);
    m_trash->setObjectName(QStringLiteral("editor-trash-button"));
    actionsRow->addWidget(m_export);
    actionsRow->addWidget(m_trash);
    // Either callback may be empty, in which case the click does nothing.
    connect(m_export, &QAbstractButton::clicked, this, [this] {
        if (m_actions.exportDraft) m_actions.exportDraft();
    });
    connect(m_trash, &QAbstractButton::clicked, this, [this] {
        if (m_actions.moveToTrash) m_actions.moveToTrash();
    });

    // Fonts and label colours are copied from the theme in refresh(), so they stay outdated after
    // a theme change unless it runs again.
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] { refresh(); });
    // The width is not final yet at this point; resizeEvent() repeats the placement once the
    // layout gives the card its size.
    placeActions();
    refresh();
}

// Reads everything from the draft anew and can be called at any time. The constructor connects it
// only to the theme signal, so a change of the draft shows up when something else calls it.
void EditorHeaderCard::refresh() {
    if (!m_draft) return;
    const AppStrings s = stringsOf(this);
    const DiaryTheme& theme = ThemeHub::current();
    const bool editing = m_draft->isEditing();
    m_modeChip->setGlyph(editing ? AppGlyph::pen : AppGlyph::plus);
    m_modeChip->setLabel(editing ? s.editEntry() : s.newEntry());
    m_modeChip->setSelected(true);

    DiaryTextStyle headline = theme.text.headlineMedium;
    headline.size = 26;
    headline.weight = 800;
    m_headline->setText(s.whatHappenedToday());
    m_headline->setFont(headline.font());
    m_headline->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name()));
    m_createdAt->setText(s.createdAtLabel() + QStringLiteral(" · ") +
                         s.formatDateTime(m_draft->createdAt()));
    m_createdAt->setFont(theme.text.bodyMedium.font());
    m_createdAt->setStyleSheet(QStringLiteral("color: %1;").arg(theme.mutedText().name()));

    // The list of moods is asked for on each refresh, so a changed list takes effect without
    // rebuilding the card. Without a callback the default moods are used.
    const DiaryMood mood = m_draft->resolveMood(m_moods ? m_moods() : DiaryMood::defaults());
    m_moodChip->setLabel(s.moodStatusLabel(mood));
    m_unsavedChip->setLabel(s.unsavedChangesTitle());
    m_unsavedChip->setVisible(m_draft->hasUnsavedChanges());
    // Both counts are set even at zero, but the chips are then hidden: three tags show "#3", none
    // shows no chip.
    m_attachmentChip->setLabel(QString::number(m_draft->media().size()));
    m_attachmentChip->setVisible(!m_draft->media().isEmpty());
    m_tagChip->setLabel(QStringLiteral("#") + QString::number(m_draft->tags().size()));
    m_tagChip->setVisible(!m_draft->tags().isEmpty());
    // Has to follow the changes above, since new labels and hidden chips alter how much room the
    // row needs.
    m_chips->refit();

    // Any blocking operation disables both buttons, while the indicator turns only on the one
    // whose own operation is running.
    const bool busy = m_draft->isBlockingWrites();
    m_export->setBusy(m_draft->isExporting());
    m_export->setEnabled(!busy);
    m_export->setToolTip(s.isChinese() ? QStringLiteral("导出") : QStringLiteral("Export"));
    // A new entry offers no trash button; it appears only when an existing entry is being edited.
    m_trash->setVisible(editing);
    m_trash->setBusy(m_draft->isDeleting());
    m_trash->setEnabled(!busy);
    m_trash->setToolTip(s.confirmDelete());
}

void EditorHeaderCard::resizeEvent(QResizeEvent* event) {
    EditorCardFrame::resizeEvent(event);
    placeActions();
}

void EditorHeaderCard::placeActions() {
    const bool beside = width() >= sideBySideFrom;
    // Most resizes do not cross the threshold and end here. The count test lets the very first
    // call through, when the row is still empty and m_beside may already have the matching value.
    if (beside == m_beside && m_row->count() > 0) return;
    // Deleting a layout item leaves its widget alone, so the text block and the buttons remain
    // children of the card and are simply added again in the new arrangement.
    m_beside = beside;
    while (QLayoutItem* item = m_row->takeAt(0)) delete item;
    if (beside) {
        m_row->setDirection(QBoxLayout::LeftToRight);
        // The stretch of 1 gives the spare width to the text, and the buttons keep their own size
        // at the top right.
        m_row->addWidget(m_text, 1);
        m_row->addWidget(m_actionsBox, 0, Qt::AlignTop | Qt::AlignRight);
    } else {
        m_row->setDirection(QBoxLayout::TopToBottom);
        m_row->addWidget(m_text);
        m_row->addWidget(m_actionsBox, 0, Qt::AlignLeft);
    }
}

}  // namespace velmora
