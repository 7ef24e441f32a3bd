#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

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

// Notes when any widget of type W is painted, wherever it is in the program.
template <class W>
class PaintedType : public QObject {
public:
    explicit PaintedType(QCoreApplication* application) { application->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<W*>(object)) painted = true;
        return false;
    }
};

}  // namespace velmora::bench
