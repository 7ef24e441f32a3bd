#pragma once

#include "kit/activity_spinner.h"

#include "kit/wrap_row.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

// Where the editor's columns go for the width the shell gives its body.
struct EditorLayoutMetrics {
    int sideMargin = 0;
    int usableWidth = 0;
    bool wide = false;
    int gap = 0;           // between the main column and the sidebar (wide only)
    int sidebarWidth = 0;  // wide only
};
EditorLayoutMetrics editorLayoutMetrics(int width);

// A rounded card in the theme's card colours, with an optional heading row.
class EditorCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit EditorCardFrame(QWidget* parent = nullptr);
    // The heading row: a bold title, then whatever the card adds beside it.
    QLabel* addHeading(QWidget* beside = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

// Places the editor's cards: a scrolling main column beside a scrolling
// sidebar when the usable width allows, else one scrolling column.
class EditorLayout : public QWidget {
    Q_OBJECT
public:
    struct Cards {
        QWidget* header;
        QWidget* attachments;
        QWidget* writing;
        QWidget* placeAndMood;
        QWidget* ai;
        QWidget* tags;
    };
    EditorLayout(Cards cards, QWidget* parent = nullptr);
    bool isWide() const { return m_wide; }
    const EditorLayoutMetrics& metrics() const { return m_metrics; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool wide);
    void place();
    QScrollArea* makeScroll(const QString& name);
    static void fill(QVBoxLayout* column, const QList<QWidget*>& cards);

    Cards m_cards;
    bool m_wide = false;
    bool m_arranged = false;
    EditorLayoutMetrics m_metrics;
    QScrollArea* m_main;
    QScrollArea* m_sidebar;
    QVBoxLayout* m_mainColumn;
    QVBoxLayout* m_sideColumn;
};

}  // namespace velmora
