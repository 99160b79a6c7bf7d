// SPDX-License-Identifier: MIT
#include "forms/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>
#include <algorithm>
#include <limits>

namespace {
// How far apart two rectangles are: the squared length of the shortest line
// between them, 0 when they meet.
qint64 SquaredGap(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const qint64 dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return dx * dx + dy * dy;
}

qint64 Area(const QRect& rect) {
    return rect.isEmpty() ? 0 : qint64{rect.width()} * rect.height();
}

// The start of a span of the given length moved the least into [low, high).
int SpanInto(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}
} // namespace

QList<TScreenArea> ScreenAreas() {
    QList<TScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas << TScreenArea{screen->geometry(), screen->availableGeometry()};
    }
    return areas;
}

QList<TScreenScale> ScreenScales() {
    QList<TScreenScale> scales;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Qt (6.4) keeps the screen's origin and divides its size by the
        // ratio, so the size in the server's pixels is the product again.
        const QRect geometry = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        scales << TScreenScale{QRect(geometry.topLeft(), QSize(qRound(geometry.width() * ratio),
                                                               qRound(geometry.height() * ratio))),
                               ratio};
    }
    return scales;
}

std::optional<qsizetype> ScreenHolding(const QRect& rect, const QList<QRect>& screens) {
    const QPoint centre = rect.isEmpty() ? rect.topLeft() : rect.center();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].contains(centre)) {
            return i;
        }
    }
    QList<TScreenArea> areas;
    for (const QRect& screen : screens) {
        areas << TScreenArea{screen, screen};
    }
    const std::optional<TScreenArea> near = ScreenNear(rect, areas);
    if (!near) {
        return std::nullopt;
    }
    return screens.indexOf(near->Geometry);
}

namespace {
// A screen's origin is the same in both kinds of pixels; only the offset
// from it is scaled. Qt multiplies by the inverse ratio and rounds each
// coordinate, and so does this.
QPoint Scaled(const QPoint& point, const QPoint& origin, qreal factor) {
    const QPoint offset = point - origin;
    return origin + QPoint(qRound(offset.x() * factor), qRound(offset.y() * factor));
}

// The screen in Qt's device-independent pixels.
QRect IndependentGeometry(const TScreenScale& screen) {
    const QSizeF size = QSizeF(screen.Native.size()) / screen.Ratio;
    return QRect(screen.Native.topLeft(), QSize(qRound(size.width()), qRound(size.height())));
}
} // namespace

QPoint FromNativePixels(const QRect& native, const QList<TScreenScale>& screens) {
    QList<QRect> geometries;
    for (const TScreenScale& screen : screens) {
        geometries << screen.Native;
    }
    const std::optional<qsizetype> holder = ScreenHolding(native, geometries);
    if (!holder) {
        return native.topLeft();
    }
    const TScreenScale& screen = screens[*holder];
    return Scaled(native.topLeft(), screen.Native.topLeft(), qreal(1) / screen.Ratio);
}

QPoint ToNativePixels(const QRect& independent, const QList<TScreenScale>& screens) {
    QList<QRect> geometries;
    for (const TScreenScale& screen : screens) {
        geometries << IndependentGeometry(screen);
    }
    const std::optional<qsizetype> holder = ScreenHolding(independent, geometries);
    if (!holder) {
        return independent.topLeft();
    }
    const TScreenScale& screen = screens[*holder];
    return Scaled(independent.topLeft(), screen.Native.topLeft(), screen.Ratio);
}

QPointF ToNativePixels(const QPointF& independent, const QList<TScreenScale>& screens) {
    // The pixel that holds the point, not the one nearest to it: a point a
    // fraction short of a screen's edge is still on that screen.
    const QRect pixel(QPoint(qFloor(independent.x()), qFloor(independent.y())), QSize(1, 1));
    QList<QRect> geometries;
    for (const TScreenScale& screen : screens) {
        geometries << IndependentGeometry(screen);
    }
    const std::optional<qsizetype> holder = ScreenHolding(pixel, geometries);
    if (!holder) {
        return independent;
    }
    const TScreenScale& screen = screens[*holder];
    const QPointF origin = screen.Native.topLeft();
    return origin + (independent - origin) * screen.Ratio;
}

bool OnAnyScreen(const QRect& rect, const QList<TScreenArea>& screens) {
    return std::any_of(screens.begin(), screens.end(),
                       [&rect](const TScreenArea& s) { return s.Geometry.intersects(rect); });
}

std::optional<TScreenArea> ScreenNear(const QRect& rect, const QList<TScreenArea>& screens) {
    std::optional<TScreenArea> best;
    qint64 bestShared = 0;
    qint64 bestGap = std::numeric_limits<qint64>::max();
    for (const TScreenArea& screen : screens) {
        const qint64 shared = Area(screen.Geometry.intersected(rect));
        const qint64 gap = SquaredGap(screen.Geometry, rect);
        if (!best || shared > bestShared || (bestShared == 0 && shared == 0 && gap < bestGap)) {
            best = screen;
            bestShared = shared;
            bestGap = gap;
        }
    }
    return best;
}

QPoint MovedInto(const QRect& rect, const QRect& area) {
    return QPoint(SpanInto(rect.left(), rect.width(), area.left(), area.left() + area.width()),
                  SpanInto(rect.top(), rect.height(), area.top(), area.top() + area.height()));
}

QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area) {
    const QPoint below(anchor.left(), anchor.top() + anchor.height());
    if (area.contains(QRect(below, size))) {
        return below;
    }
    const bool heightFitsBelow = below.y() + size.height() <= area.top() + area.height();
    const QPoint start(anchor.left(), heightFitsBelow ? below.y() : anchor.top() - size.height());
    return MovedInto(QRect(start, size), area);
}

QPoint PlaceBesideOnScreen(const QRect& anchor, const QSize& size) {
    const std::optional<TScreenArea> screen = ScreenNear(anchor, ScreenAreas());
    if (!screen) {
        return QPoint(anchor.left(), anchor.top() + anchor.height());
    }
    return PlaceBeside(anchor, size, screen->Available);
}

QPoint KeptOnScreen(const QRect& rect, const QList<TScreenArea>& screens) {
    if (screens.isEmpty() || OnAnyScreen(rect, screens)) {
        return rect.topLeft();
    }
    return MovedInto(rect, ScreenNear(rect, screens)->Available);
}

QPoint KeptOnScreen(const QRect& rect) {
    return KeptOnScreen(rect, ScreenAreas());
}
