#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QTimer;

namespace velmora {

// The kit's activity indicator as a widget of a fixed size. It turns only
// while shown; without a colour it follows the theme's primary colour.
class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(int size, QWidget* parent = nullptr,
                             std::optional<QColor> color = std::nullopt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_timer;
    std::optional<QColor> m_color;
    int m_step = 0;
};

}  // namespace velmora
