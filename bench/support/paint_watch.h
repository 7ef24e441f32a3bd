#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace velmora::bench {

// Notes when a widget is painted: what it shows is on screen. (Offscreen,
// QWidget::repaint() on a page of the program paints nothing, so benchmarks
// wait for the paint event itself, with QT_QPA_UPDATE_IDLE_TIME=0 so an update
// is painted as soon as it is asked for.)
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* watched) { watched->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Notes when any widget of type W is painted, wherever it is in the program;
// afterFirst, when given, runs once on the turn after the first such paint
// (when the frame that holds it has been painted whole).
template <class W>
class PaintedType : public QObject {
public:
    explicit PaintedType(QCoreApplication* application, std::function<void()> afterFirst = {})
        : m_afterFirst(std::move(afterFirst)) {
        application->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted && qobject_cast<W*>(object)) {
            painted = true;
            if (m_afterFirst) QTimer::singleShot(0, this, m_afterFirst);
        }
        return false;
    }

private:
    std::function<void()> m_afterFirst;
};

}  // namespace velmora::bench
