#pragma once

#include "core/domain/diary_entry.h"

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace velmora {

class AudioAttachmentTile;
class VisualMediaTile;
class Pill;

struct MediaStripMetrics {
    qreal width = 0;
    qreal tile = 128;
    qreal spacing = 8;
};

// Thumbnail strip size: 128 px tiles side by side; stacked layouts shrink the
// tiles to the width, never below 96 px.
MediaStripMetrics resolveMediaStripMetrics(bool stacked, int count,
                                           std::optional<qreal> availableWidth);
// Lines of excerpt that fit beside a tile of the given size, 3 to 10.
int resolveContentMaxLines(qreal fontSize, qreal lineHeightFactor, qreal tileSize);

// Text cut to at most maxLines lines at width, the last one with an ellipsis.
QStringList layoutLines(const QString& text, const QFont& font, qreal width, int maxLines);

// Whether two versions of an attachment are shown alike (every field).
bool sameAttachment(const DiaryMedia& a, const DiaryMedia& b);
// Whether two versions of an entry give the same summary, so a height measured
// for one holds for the other.
bool sameSummary(const DiaryEntry& a, const DiaryEntry& b);

// The compact summary of an entry in the home and trash lists. Texts are painted
// directly and children are placed by hand, so its height for a width is cheap
// to compute: long lists size thousands of these.
class EntryListPreview : public QWidget {
    Q_OBJECT
public:
    struct PlannedThumbnail {
        QString key;
        DiaryMedia media;
        bool dayTimestamp = false;
    };
    static constexpr qreal stackedBelow = 680;

    explicit EntryListPreview(QWidget* parent = nullptr);
    ~EntryListPreview() override;

    void setEntry(const DiaryEntry& entry);
    const DiaryEntry& entry() const { return m_entry; }
    void setShowVisualMedia(bool show);
    // Painted behind their occurrences in the title and excerpt; the excerpt
    // starts near the first one.
    void setHighlightTerms(const QStringList& terms);
    const QStringList& highlightTerms() const { return m_highlightTerms; }
    // Owned by the preview from now on; nullptr removes.
    void setLeading(QWidget* leading);
    void setTrailing(QWidget* trailing);
    void setFooter(const QList<QWidget*>& footer);
    // Lets the recordings' players go; what still plays goes with its tile.
    // The idle tiles stay for the next setEntry to refill.
    void releaseAudio();
    // Whether a recording of the entry is under way (playing, paused or starting).
    bool isPlaying() const;

    // At most the first photo and the first video, photo first.
    static QList<PlannedThumbnail> planThumbnails(const DiaryEntry& entry, bool showVisualMedia);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {640, heightForWidth(640)}; }

    // For tests: the excerpt lines as drawn at the current width.
    QStringList excerptLines() const;
    // For tests: the title lines as drawn at the current width.
    QStringList titleLines() const;
    bool isStacked() const { return width() < stackedBelow; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout;
    struct TextLook;
    struct TextPicture;
    const Layout& computeLayout(int width) const;
    void paintTexts(QPainter& p, const Layout& l, const QString& date) const;
    void invalidateLayout();
    void rebuildChildren();
    void relayout();

    DiaryEntry m_entry;
    bool m_showVisualMedia = true;
    QStringList m_highlightTerms;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
    QList<QPointer<QWidget>> m_footer;
    QList<Pill*> m_tagPills;
    QList<VisualMediaTile*> m_tiles;
    QWidget* m_strip;
    QWidget* m_stripRow;
    QList<AudioAttachmentTile*> m_audio;
    // Laying out text is the costly part of a row: computed once per width.
    mutable std::unique_ptr<Layout> m_layout;
    mutable int m_layoutWidth = -1;
    // The lines last broken for the title and the excerpt: a layout made
    // again for new search words or a new height of a recording tile mostly
    // breaks the same text at the same width, which is the costly part.
    struct BrokenLines {
        QString text;
        QFont font;
        qreal width = -1;
        int maxLines = 0;
        QStringList lines;
    };
    std::unique_ptr<TextPicture> m_textPicture;
    mutable BrokenLines m_titleLines;
    mutable BrokenLines m_excerptLines;
    const QStringList& brokenLines(BrokenLines& memo, const QString& text, const QFont& font,
                                   qreal width, int maxLines) const;
};

// Has the pictures of these mood emojis made ahead, off the UI thread, as the
// cards will show them: the first card then waits for no font to load.
void prepareMoodEmojis(const QStringList& emojis);

// The home list's card: mood emoji, title and date, place pill and edit button,
// thumbnails, excerpt, tags and audio; a tap opens the entry.
class DiaryCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 18;

    explicit DiaryCard(QWidget* parent = nullptr);
    // Virtual: the trash list's card fills the same frame its own way.
    virtual void setEntry(const DiaryEntry& entry);
    const DiaryEntry& entry() const { return m_preview->entry(); }
    void setShowVisualMedia(bool show) { m_preview->setShowVisualMedia(show); }
    void setEditAction(std::function<void()> action) { m_edit = std::move(action); }
    void setTapAction(std::function<void()> action) { m_tap = std::move(action); }
    EntryListPreview* preview() const { return m_preview; }
    // The card leaves the screen: what plays in it stops.
    void recycle() { m_preview->releaseAudio(); }
    bool isPlaying() const { return m_preview->isPlaying(); }
    // The list sets this itself when cards move under a still pointer, which
    // sends no enter or leave event.
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    EntryListPreview* m_preview;
    class EmojiLabel* m_emoji = nullptr;
    QWidget* m_trailing = nullptr;
    Pill* m_place = nullptr;
    Pill* m_editButton = nullptr;
    std::function<void()> m_edit;
    std::function<void()> m_tap;
    bool m_hovered = false;
};

}  // namespace velmora
