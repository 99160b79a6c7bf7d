#pragma once

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

// A parent for controls under test: it paints magenta over its whole area,
// hands blue down to its children as their colour, and remembers the regions
// it was asked to paint.
class Backdrop : public QWidget {
public:
    static constexpr QRgb Magenta = qRgb(255, 0, 255);
    static constexpr QRgb Blue = qRgb(0, 0, 255);

    explicit Backdrop(QSize size) {
        resize(size);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(Blue));
        setPalette(p);
    }

    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        QPainter(this).fillRect(rect(), QColor(Magenta));
    }
};

// Lets the backing store handle every pending update.
inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}
