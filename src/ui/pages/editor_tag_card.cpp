/*
 * Shows a draft's tags and turns Return and pill clicks into changes to that draft. Neither action
 * touches the pills directly: they follow the draft when refresh() runs, which the card itself
 * does at construction and on a theme change, so any other change needs a call from outside.
 * refresh() compares the draft's tags with the copy last shown and rebuilds the pills only when
 * the two differ.
 */
#include "ui/pages/editor_tag_card.h"

#include "core/editor/editor_draft.h"
#include "kit/app_glyphs.h"
#include "kit/context_tooltip.h"
#include "kit/theme_hub.h"
#include "ui/widgets/widget_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace velmora {

namespace {

constexpr int kCloseSize = 14;
constexpr int kGap = 6;
const QMargins kPadding{12, 8, 10, 8};

// The panel shown while the entry has no tags.
class EmptyTagsPanel : public QWidget {
public:
    explicit EmptyTagsPanel(QWidget* parent) : QWidget(parent) { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(theme.scheme.outlineVariant, theme.isDark() ? 0.42 : 0.3), 1));
        p.setBrush(withAlpha(theme.scheme.primary, theme.isDark() ? 0.1 : 0.04));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        paintGlyph(p, AppGlyph::tag, QRectF(14, height() / 2.0 - 10, 20, 20), theme.mutedText());
    }
};

}  // namespace

// ---------------------------------------------------------------- RemovableTagPill

RemovableTagPill::RemovableTagPill(const QString& tag, QWidget* parent) : QAbstractButton(parent) {
    setText(tag);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// Used for both measuring in sizeHint() and drawing in paintEvent(). A different font in either
// place would make the text too wide for its pill or leave a gap.
QFont RemovableTagPill::labelFont() const {
    QFont f;
    f.setPixelSize(13);
    f.setWeight(QFont::Bold);
    return f;
}

QSize RemovableTagPill::sizeHint() const {
    const QFontMetrics fm(labelFont());
    // A text 50 pixels wide gives 50 + 2 + 6 + 14 = 72, and 94 with the side padding. paintEvent()
    // takes off the padding, gap and mark again and has 52 left, so the 2 spare pixels keep text
    // at its natural size from being elided.
    const int w = fm.horizontalAdvance(text()) + 2 + kGap + kCloseSize;
    const int h = std::max(fm.height(), kCloseSize);
    return {w + kPadding.left() + kPadding.right(), h + kPadding.top() + kPadding.bottom()};
}

void RemovableTagPill::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    const bool dark = theme.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = withAlpha(theme.scheme.primary, dark ? 0.2 : 0.08);
    if (isDown()) fill = withAlpha(theme.scheme.primary, dark ? 0.28 : 0.14);
    p.setPen(QPen(withAlpha(theme.scheme.primary, dark ? 0.28 : 0.16), 1));
    p.setBrush(fill);
    // A radius of half the height turns both ends into half circles.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRect inner = rect().marginsRemoved(kPadding);
    p.setFont(labelFont());
    p.setPen(theme.scheme.primary);
    const int textWidth = inner.width() - kGap - kCloseSize;
    p.drawText(QRect(inner.left(), inner.top(), textWidth, inner.height()), Qt::AlignVCenter,
               QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, textWidth));
    // QRect::right() is left + width - 1, so the + 1 makes the mark end flush with the padded
    // area.
    paintGlyph(p, AppGlyph::close,
               QRectF(inner.right() - kCloseSize + 1, inner.center().y() - kCloseSize / 2.0 + 0.5,
                      kCloseSize, kCloseSize),
               theme.scheme.primary);
}

// ---------------------------------------------------------------- EditorTagCard

EditorTagCard::EditorTagCard(EditorDraft* draft, QLineEdit* input, QWidget* parent)
    : EditorCardFrame(parent), m_draft(draft), m_input(input) {
    setObjectName(QStringLiteral("editor-tag-card"));
    m_help = new ContextTooltip(QString(), this);
    m_title = addHeading(m_help);
    // The field is handed in from outside. As a child of the card it is destroyed together with
    // it.
    m_input->setParent(this);
    m_input->setObjectName(QStringLiteral("editor-tag-input"));
    column()->addWidget(m_input);
    connect(m_input, &QLineEdit::returnPressed, this, [this] { submit(); });

    m_selectedLabel = new QLabel(this);
    m_selectedLabel->setTextFormat(Qt::PlainText);
    column()->addWidget(m_selectedLabel);
    m_pills = new WrapRow(this);
    m_pills->setObjectName(QStringLiteral("editor-selected-tags"));
    column()->addWidget(m_pills);

    m_empty = new EmptyTagsPanel(this);
    m_empty->setObjectName(QStringLiteral("editor-no-tags"));
    auto* emptyRow = new QHBoxLayout(m_empty);
    // The left margin of 44 clears the glyph the panel paints from x 14 to 34, with 10 pixels
    // between glyph and text.
    emptyRow->setContentsMargins(44, 14, 14, 14);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setWordWrap(true);
    emptyRow->addWidget(m_emptyText);
    column()->addWidget(m_empty);

    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] { refresh(); });
    refresh();
}

void EditorTagCard::submit() {
    if (!m_draft) return;
    // The input is cleared whether or not the tag was new.
    const QString text = m_input->text();
    // Runs after the text is copied and before the draft is told, so whatever reacts to the new
    // tag already finds an empty field.
    m_input->clear();
    m_draft->createTagFromInput(text);
}

QList<RemovableTagPill*> EditorTagCard::pills() const {
    QList<RemovableTagPill*> list;
    for (QWidget* item : m_pills->items()) {
        if (auto* pill = qobject_cast<RemovableTagPill*>(item)) list << pill;
    }
    return list;
}

void EditorTagCard::rebuildPills() {
    m_pills->clear();
    // Each click handler keeps its index by value, so the pills must match the draft's list
    // position by position. With tags a, b, c, removing a moves b from index 1 to 0; its pill has
    // to be made anew, or a click on it would remove c.
    for (int i = 0; i < m_shownTags.size(); ++i) {
        auto* pill = new RemovableTagPill(m_shownTags[i], m_pills);
        pill->setObjectName(QStringLiteral("editor-tag-") + QString::number(i));
        connect(pill, &QAbstractButton::clicked, this, [this, i] {
            if (m_draft) m_draft->removeTagAt(i);
        });
        m_pills->add(pill);
    }
}

void EditorTagCard::refresh() {
    // The draft pointer turns null when the draft is destroyed; the card then keeps what it last
    // showed.
    if (!m_draft) return;
    const AppStrings s = stringsOf(this);
    const DiaryTheme& theme = ThemeHub::current();
    m_title->setText(s.tagsLabel());
    m_title->setFont(theme.text.titleMedium.withWeight(800).font());
    m_help->setHelpText(s.tagSidebarHint());
    m_input->setPlaceholderText(s.tagHint());
    m_selectedLabel->setText(s.selectedTagsLabel());
    m_selectedLabel->setFont(theme.text.labelLarge.withWeight(700).font());
    m_emptyText->setText(s.noSelectedTags());
    m_emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(theme.mutedText().name()));
    // A draft without tags equals the initially empty m_shownTags, so m_built makes the first pass
    // go through regardless. Later calls with unchanged tags keep the pill widgets, which repaint
    // themselves on a theme change.
    if (!m_built || m_draft->tags() != m_shownTags) {
        m_built = true;
        // Must come before rebuildPills(), which reads this copy and not the draft.
        m_shownTags = m_draft->tags();
        rebuildPills();
    }
    m_pills->setVisible(!m_shownTags.isEmpty());
    m_empty->setVisible(m_shownTags.isEmpty());
}

}  // namespace velmora
