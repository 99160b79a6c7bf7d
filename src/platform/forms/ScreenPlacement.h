// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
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

// A screen as the window system counts its pixels (Native: its place and
// size in the X server's pixels) and the ratio of those to Qt's
// device-independent pixels on it. Qt keeps each screen's origin where the
// window system has it and scales only what lies within the screen, so
// screens of different ratios leave gaps or overlaps between them in Qt's
// coordinates, and a point of the server means another place in Qt's pixels
// on each screen.
struct TScreenScale {
    QRect Native;
    qreal Ratio = 1;
};

QList<TScreenScale> ScreenScales();

// The index of the screen that a rectangle belongs to, as Qt gives a window
// its screen: the screen that holds the rectangle's centre; where none does,
// the one that holds the largest part of it, then the nearest. Nothing
// without screens. The rectangles are in the screens' own coordinates.
std::optional<qsizetype> ScreenHolding(const QRect& rect, const QList<QRect>& screens);

// The top-left corner, in Qt's device-independent pixels, of a rectangle
// given in the server's pixels, mapped through the screen that holds it;
// unchanged without screens. Rounded as Qt rounds its own mapping.
QPoint FromNativePixels(const QRect& native, const QList<TScreenScale>& screens);

// The top-left corner, in the server's pixels, of a rectangle given in Qt's
// device-independent pixels, mapped through the screen that holds it; the
// inverse of FromNativePixels wherever a ratio is 1 or more.
QPoint ToNativePixels(const QRect& independent, const QList<TScreenScale>& screens);

// A point in Qt's device-independent pixels, as Qt gives the pointer's place,
// in the server's pixels: through the screen that holds it, else the nearest;
// unchanged without screens.
QPointF ToNativePixels(const QPointF& independent, const QList<TScreenScale>& screens);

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
