#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace velmora {

// Which of the theme's looks a card is painted in.
enum class CardSurface {
    panel,  // the card look: roomy, text left-aligned, large title
    alert,  // the dialog look: compact, text centred, bold title, radius at most 20
};

// A rounded card painted from the theme with a title and a muted, wrapped text
// under it, both plain text; owners add their controls below in column(). The
// texts take the new colours when the theme changes.
class TitledCard : public QWidget {
    Q_OBJECT
public:
    explicit TitledCard(CardSurface surface, QWidget* parent = nullptr);

    CardSurface surface() const { return m_surface; }
    QLabel* title() const { return m_title; }
    QLabel* text() const { return m_text; }
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    CardSurface m_surface;
    QLabel* m_title;
    QLabel* m_text;
    QVBoxLayout* m_column;
};

}  // namespace velmora
