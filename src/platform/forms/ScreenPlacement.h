// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// Where windows go relative to the screens. The functions that take the
// screens as a list are the rules themselves; the others ask Qt for the
// screens as they are. All in Qt's device-independent pixels.

struct TScreenArea {
    QRect Geometry;  // the whole screen
    QRect Available; // what panels and docks leave free
};

QList<TScreenArea> ScreenAreas();

// Whether any pixel of rect lies on one of the screens.
bool OnAnyScreen(const QRect& rect, const QList<TScreenArea>& screens);

// The screen that holds the largest part of rect, or the nearest one when
// none holds any of it; the first on a tie. Nothing without screens.
std::optional<TScreenArea> ScreenNear(const QRect& rect, const QList<TScreenArea>& screens);

// The top-left corner of rect moved the least so that rect lies within area;
// where rect is larger than area, its top-left corner lies within.
QPoint MovedInto(const QRect& rect, const QRect& area);

// The top-left corner of a window of the given size that opens next to an
// anchor window within area: directly under the anchor's bottom-left corner
// when it fits there whole. Otherwise under the anchor when its height fits
// there and above it when not, then shifted left, and only as far as needed,
// until the window fits; what still does not fit stays within area.
QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area);

// The same on the anchor's screen, as ScreenNear finds it.
QPoint PlaceBesideOnScreen(const QRect& anchor, const QSize& size);

// The top-left corner for rect: unchanged when any of its pixels is on a
// screen (or there are no screens); moved onto the nearest screen's free area
// when none is.
QPoint KeptOnScreen(const QRect& rect, const QList<TScreenArea>& screens);
QPoint KeptOnScreen(const QRect& rect);
