#pragma once

#include "ui/models/home_filter.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVariantAnimation;
class QVBoxLayout;

namespace velmora {

class ActionButton;
}  // namespace velmora
#include "ui/widgets/wheel_date_picker.h"
namespace velmora {

// A modal sheet that rises from the bottom of the window over a dimmed
// barrier: Cancel, title, Save, and a 216 px band for the picker.
class PickerSheet : public QWidget {
    Q_OBJECT
public:
    PickerSheet(QWidget* window, const QString& title);
    QWidget* panel() const { return m_panel; }
    QVBoxLayout* contentLayout() const { return m_content; }
    void open();
    void finish(bool accepted);
    bool accepted() const { return m_accepted; }

Q_SIGNALS:
    void finished(bool accepted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place(qreal progress);

    QWidget* m_panel;
    QVBoxLayout* m_content;
    QVariantAnimation* m_rise;
    qreal m_progress = 0;
    bool m_accepted = false;
    bool m_done = false;
    QPointer<QWidget> m_focusBefore;
};

// The range picker's body: Start and End field buttons over a wheel that
// edits one of them.
class RangePickerBody : public QWidget {
    Q_OBJECT
public:
    RangePickerBody(const SelectableDateBounds& bounds, DateRange initial, bool chinese,
                    QWidget* parent = nullptr);
    DateRange range() const { return m_range; }
    bool editingStart() const { return m_editingStart; }
    void setEditingStart(bool start);
    WheelDatePicker* wheel() const { return m_wheel; }
    // The wheel's element key: field name, "-", the date in ISO form.
    QString wheelKey() const;
    void choose(QDate day);

private:
    void rebuild();

    SelectableDateBounds m_bounds;
    DateRange m_range;
    bool m_chinese;
    bool m_editingStart = true;
    QWidget* m_fields;
    class RangeFieldButton* m_startButton;
    class RangeFieldButton* m_endButton;
    QPointer<WheelDatePicker> m_wheel;
    QVBoxLayout* m_layout;
};

QCoro::Task<std::optional<QDate>> showDayPickerSheet(QWidget* context, SelectableDateBounds bounds,
                                                     QDate initial);
QCoro::Task<std::optional<DateRange>> showRangePickerSheet(QWidget* context,
                                                           SelectableDateBounds bounds,
                                                           DateRange initial);

}  // namespace velmora
