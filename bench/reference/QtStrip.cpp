// SPDX-License-Identifier: MIT
// The smallest strip Qt 6 Widgets makes: a frameless QWidget, a QTimer, the
// two /proc files read per refresh and two small update() calls through the
// widget paint path. The running-cost benchmark shows what Qt's own layers
// cost beside the bare X11 strip and the monitor.
//
// With "idle" the timer fires and the strip does nothing else: what Qt's
// loop alone costs to wake once per refresh.
//
// Usage: qt_strip [interval-ms] [idle]

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {
class Strip : public QWidget {
public:
    Strip() : QWidget(nullptr, Qt::FramelessWindowHint) {
        setWindowTitle(QStringLiteral("qt strip"));
        setFixedSize(210, 18);
        move(320, 320);
    }

    void Refresh() {
        QFile stat(QStringLiteral("/proc/stat"));
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        if (stat.open(QIODevice::ReadOnly) && meminfo.open(QIODevice::ReadOnly)) {
            FValue = static_cast<int>(stat.readAll().size() + meminfo.readAll().size());
        }
        ++FValue;
        update(30, 0, 27, 18);
        update(104, 0, 54, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::blue);
        painter.fillRect(30, 16 - FValue % 16, 27, 2, Qt::white);
        painter.fillRect(104, FValue % 16, 54, 2, Qt::white);
    }

private:
    int FValue = 0;
};
} // namespace

int main(int argc, char** argv) {
    const int interval = argc > 1 ? std::atoi(argv[1]) : 1000;
    const bool idle = argc > 2 && std::strcmp(argv[2], "idle") == 0;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    Strip strip;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &strip, [&strip, idle] {
        if (!idle) {
            strip.Refresh();
        }
    });
    timer.start(interval);
    strip.show();
    return application.exec();
}
