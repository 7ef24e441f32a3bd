#pragma once

#include "core/lookback/look_back.h"
#include "ui/pages/look_back_palette.h"

#include <QWidget>

namespace velmora {

// Twelve bars, one a month, each the month's entries stacked by mood in the
// library's order.
class LookBackMonthBars : public QWidget {
    Q_OBJECT
public:
    explicit LookBackMonthBars(QWidget* parent = nullptr);
    void setData(const LookBackYear& year, const LookBackPalette& palette, bool chinese);

    // The month (1..12) under a point, or 0.
    int monthAt(const QPoint& pos) const;
    QRect barArea(int month) const;
    QString toolTipFor(int month) const;

    QSize sizeHint() const override { return {600, 190}; }
    QSize minimumSizeHint() const override { return {240, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    LookBackYear m_year;
    LookBackPalette m_palette;
    bool m_chinese = false;
};

// The most used tags of the year, each with its count and a bar of its mood mix.
class LookBackTopTags : public QWidget {
    Q_OBJECT
public:
    explicit LookBackTopTags(QWidget* parent = nullptr);
    void setData(const LookBackYear& year, const LookBackPalette& palette, bool chinese);

    int tagAt(const QPoint& pos) const;
    QString toolTipFor(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override;
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    LookBackYear m_year;
    LookBackPalette m_palette;
    bool m_chinese = false;
};

}  // namespace velmora
