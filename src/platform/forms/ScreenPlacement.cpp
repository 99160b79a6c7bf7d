// SPDX-License-Identifier: MIT
#include "forms/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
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
