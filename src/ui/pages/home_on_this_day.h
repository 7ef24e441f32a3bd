#pragma once

#include "core/lookback/look_back.h"
#include "ui/models/home_filter.h"

#include <QWidget>

#include <functional>

namespace velmora {

// The home list's filter for one earlier year of "On this day": that day, or
// 28 and 29 February together when both came back.
CalendarFilter onThisDayFilter(const OnThisDayYear& year);

using OnThisDayChoice = std::function<void(const OnThisDayYear&)>;

// The wide sidebar's card: each earlier year with how long ago it was and its
// entries' titles; choosing one filters the list. Nothing when there are none.
QWidget* buildOnThisDayCard(const QList<OnThisDayYear>& years, OnThisDayChoice choose,
                            QWidget* parent = nullptr);

// The narrow filter card's row: a pill for each earlier year. Nothing when
// there are none.
QWidget* buildOnThisDayPills(const QList<OnThisDayYear>& years, const CalendarFilter& current,
                             OnThisDayChoice choose, QWidget* parent = nullptr);

}  // namespace velmora
