#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

class QVariantAnimation;

namespace velmora {

// One turning column of a wheel picker: rows scroll under a fixed selection
// band and snap to the nearest row when let go.
class WheelColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 36;

    explicit WheelColumn(QWidget* parent = nullptr);
    void setItems(const QStringList& items, int currentIndex);
    int currentIndex() const { return m_index; }
    const QStringList& items() const { return m_items; }
    void setCurrentIndex(int index, bool animated = false);
    QSize sizeHint() const override { return {90, 216}; }

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setOffset(qreal offset);
    void snap();

    QStringList m_items;
    int m_index = 0;
    qreal m_offset = 0;  // rows scrolled, fractional while dragging
    qreal m_pressY = 0;
    qreal m_pressOffset = 0;
    bool m_dragging = false;
    QVariantAnimation* m_snap;
};

// Year, month and day wheels, limited to [minimum, maximum].
class WheelDatePicker : public QWidget {
    Q_OBJECT
public:
    WheelDatePicker(QDate initial, QDate minimum, QDate maximum, bool chinese,
                    QWidget* parent = nullptr);
    QDate date() const { return m_date; }
    void setDate(QDate date);
    WheelColumn* yearColumn() const { return m_year; }
    WheelColumn* monthColumn() const { return m_month; }
    WheelColumn* dayColumn() const { return m_day; }

Q_SIGNALS:
    void dateChanged(QDate date);

private:
    void rebuildColumns();
    void columnChanged();

    QDate m_date, m_min, m_max;
    bool m_chinese;
    WheelColumn* m_year;
    WheelColumn* m_month;
    WheelColumn* m_day;
    bool m_updating = false;
};

}  // namespace velmora
