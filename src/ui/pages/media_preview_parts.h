#pragma once

#include "kit/themed_shell_background.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace velmora {

class ActionButton;
class AppRouter;

// Text cut to a number of lines, the last one ending in an ellipsis.
class ElidedTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedTextLabel(int maxLines, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QColor& color);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maxLines;
    QString m_text;
    QColor m_color;
};

// A label over its value (6 px below, at most two lines).
class MetadataItem : public QWidget {
    Q_OBJECT
public:
    explicit MetadataItem(const QString& name, QWidget* parent = nullptr);
    void setTexts(const QString& label, const QString& value);
    QString label() const;
    QString value() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void applyTheme();

private:
    QLabel* m_label;
    ElidedTextLabel* m_value;
};

// The card under a preview: items side by side with thin vertical rules (56 px
// high) on a wide page, stacked with horizontal rules on a narrow one.
class MetadataCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 920;
    explicit MetadataCard(std::vector<MetadataItem*> items, QWidget* parent = nullptr);
    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    const std::vector<MetadataItem*>& items() const { return m_items; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItems();
    std::vector<MetadataItem*> m_items;
    bool m_wide = true;
};

// The body of a preview page: the media panel in the remaining height and the
// metadata card 6 px below it.
class PreviewStage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideBreakpoint = 760;
    // pageWidth tells whether the page counts as wide (the stage may be narrower).
    PreviewStage(QWidget* panel, MetadataCard* card, QWidget* parent = nullptr);
    QRect panelGeometry(const QSize& stage) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_panel;
    MetadataCard* m_card;
};

// The bar over a page opened from another: a back button and the title,
// centred on the page (a blank as wide as the button balances it).
class DetailPageHeader : public QWidget {
    Q_OBJECT
public:
    explicit DetailPageHeader(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    void setOnBack(std::function<void()> action);
    // Back leaves the page: the router pops it (nothing once the router is gone).
    void setBackPops(AppRouter* router);
    ActionButton* backButton() const { return m_back; }

private:
    ActionButton* m_back;
    QLabel* m_title;
};

// The page frame of a media preview: the header over the body, on the themed
// page background. A page without media shows a centred text instead of a
// body; texts are set again when the language changes.
class PreviewPageFrame : public ThemedShellBackground {
    Q_OBJECT
public:
    explicit PreviewPageFrame(QWidget* parent = nullptr);
    void setTitle(const QString& title) { m_header->setTitle(title); }
    QString title() const { return m_header->title(); }
    void setBody(QWidget* body);
    void setOnBack(std::function<void()> action) { m_header->setOnBack(std::move(action)); }
    void setBackPops(AppRouter* router) { m_header->setBackPops(router); }
    DetailPageHeader* header() const { return m_header; }
    ActionButton* backButton() const { return m_header->backButton(); }

protected:
    // Shows the empty-state text as the body; its text is set in retranslate().
    QLabel* showEmptyState(const QString& name);
    QLabel* emptyState() const;
    // Sets the page's texts in the current language.
    virtual void retranslate() = 0;
    void changeEvent(QEvent* event) override;

private:
    DetailPageHeader* m_header;
    QPointer<QLabel> m_empty;
    QPointer<QWidget> m_body;
    QVBoxLayout* m_layout;
};

// The centred text of a page without media.
QLabel* makeEmptyStateLabel(const QString& text, const QString& name, QWidget* parent);

}  // namespace velmora
