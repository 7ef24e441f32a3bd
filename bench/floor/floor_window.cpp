// The smallest Widgets program that opens a window: it prints "ready" once the
// window has been painted and an input event sent to it has been handled.
// With FLOOR_TEXT set it also draws that text, in the families FLOOR_FONTS
// names (comma-separated): what a program's first line of text costs.

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (const QString text = qEnvironmentVariable("FLOOR_TEXT"); !text.isEmpty()) {
            QPainter painter(this);
            QFont font = painter.font();
            font.setFamilies(qEnvironmentVariable("FLOOR_FONTS").split(QLatin1Char(',')));
            painter.setFont(font);
            painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignLeft | Qt::AlignTop, text);
        }
        if (m_painted) return;
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(this, &press);
        });
    }
    void keyPressEvent(QKeyEvent*) override {
        std::puts("ready");
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(qEnvironmentVariableIntValue("FLOOR_WIDTH") > 0
                      ? qEnvironmentVariableIntValue("FLOOR_WIDTH")
                      : 1280,
                  800);
    window.show();
    return app.exec();
}
