// SPDX-License-Identifier: MIT
#include "forms/GraphicControl.h"

#include "forms/Application.h"
#include "forms/DirectPut.h"
#include "forms/FontSubstitutes.h"
#include "graphics/Canvas.h"

#include <QBackingStore>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

TGraphicControl::TGraphicControl(QWidget* parent)
    : QWidget(parent), FCanvas(std::make_unique<TCanvas>()) {
    // Moves are reported while no button is held too, so that a drag bound to
    // the control sees them as the form does.
    setMouseTracking(true);
    // A control is visible from the start, also on a form that is showing already.
    if (parent && parent->isVisible()) {
        show();
    }
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::SetLeft(int value) {
    if (value != Left()) {
        move(value, Top());
    }
}

void TGraphicControl::SetTop(int value) {
    if (value != Top()) {
        move(Left(), value);
    }
}

void TGraphicControl::SetWidth(int value) {
    if (value != Width()) {
        resize(value, Height());
    }
}

void TGraphicControl::SetHeight(int value) {
    if (value != Height()) {
        resize(Width(), value);
    }
}

void TGraphicControl::SetBounds(int left, int top, int width, int height) {
    const QRect bounds(left, top, width, height);
    if (bounds != geometry()) {
        setGeometry(bounds);
    }
}

void TGraphicControl::SetAlign(TAlign value) {
    FAlign = value;
}

TColor TGraphicControl::Color() const {
    // Qt 6.4 hands the parent's palette down to its children, so the control's own
    // palette holds the parent's colour.
    return FParentColor ? palette().color(QPalette::Window) : FColor;
}

void TGraphicControl::SetColor(const TColor& value) {
    if (!FParentColor && value == FColor) {
        return;
    }
    FColor = value;
    FParentColor = false;
    Invalidate();
}

void TGraphicControl::SetControlStyle(TControlStyle value) {
    FControlStyle = value;
    UpdateOpaqueAttribute();
}

void TGraphicControl::UpdateOpaqueAttribute() {
    // An erasing repaint keeps the attribute off until it has been painted.
    if (!FErasePending) {
        setAttribute(Qt::WA_OpaquePaintEvent, FControlStyle.testFlag(csOpaque));
    }
}

void TGraphicControl::Invalidate() {
    // Qt 6.4 paints what lies beneath a widget only while the widget does not
    // claim its whole area. Without csOpaque the claim is dropped already; it
    // must stay dropped until this repaint has run, even when csOpaque comes
    // back in the meantime.
    if (!FControlStyle.testFlag(csOpaque)) {
        FErasePending = true;
    }
    update();
    // A repaint of this area of the form draws the controls lying over this
    // one again, over its new pixels. Qt 6.4 leaves the area of an opaque sibling
    // out of the repaint of what lies beneath it, so each is asked itself;
    // otherwise it would go on showing what it drew over the old picture.
    for (QWidget* sibling : SiblingsAbove()) {
        sibling->update((sibling->geometry() & geometry()).translated(-sibling->pos()));
    }
}

QList<QWidget*> TGraphicControl::SiblingsAbove() const {
    QList<QWidget*> above;
    const QWidget* parent = parentWidget();
    if (!parent) {
        return above;
    }
    // Qt 6.4 keeps a parent's children in stacking order, the topmost last.
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
        if (sibling && !sibling->isWindow() && !sibling->isHidden() &&
            sibling->geometry().intersects(geometry())) {
            above.append(sibling);
        }
    }
    return above;
}

void TGraphicControl::PaintWith(QPainter& painter) {
    struct Binding {
        TCanvas* canvas;
        Binding(TCanvas* c, QPainter* p) : canvas(c) { canvas->SetPainter(p); }
        ~Binding() { canvas->SetPainter(nullptr); }
    } binding(FCanvas.get(), &painter);
    // An error in a paint is reported like that of any other handler. A
    // control rendered without an application object has nobody to report to.
    if (Application) {
        Application->Dispatch([this] { Paint(); });
    } else {
        Paint();
    }
}

void TGraphicControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    PaintWith(painter);
    if (const QWindow* handle = window()->windowHandle()) {
        const qreal ratio = handle->devicePixelRatio();
        FScaleChanged = FScaleChanged || (FPaintedRatio != 0 && ratio != FPaintedRatio);
        FPaintedRatio = ratio;
    }
    if (FErasePending) {
        FErasePending = false;
        UpdateOpaqueAttribute();
    }
}

QWindow* TGraphicControl::PaintableAlone(int& scale) const {
    const QWidget* top = window();
    if (top == this || !FControlStyle.testFlag(csOpaque) || FErasePending || !isVisible() ||
        !SiblingsAbove().isEmpty()) {
        return nullptr;
    }
    QWindow* handle = top->windowHandle();
    QBackingStore* store = top->backingStore();
    if (!handle || !handle->isExposed() || !store || store->size() != top->size()) {
        return nullptr;
    }
    // At a fractional scale a control's edges fall inside device pixels that
    // Qt's own repaint shares out between the control and what lies beneath;
    // only whole-number scales map the control onto whole pixels alone.
    const qreal ratio = handle->devicePixelRatio();
    if (ratio != std::floor(ratio) || ratio < 1) {
        return nullptr;
    }
    // Once the window has gone onto a screen of another scale, the image
    // that Qt (6.4, without shared memory) gives as the backing store's has
    // pixels that are no longer there (seen with valgrind): only Qt paints.
    if (FScaleChanged || ratio != FPaintedRatio) {
        return nullptr;
    }
    scale = static_cast<int>(ratio);
    return handle;
}

bool TGraphicControl::PaintNow(const QRegion& area) {
    int scale = 1;
    QWindow* handle = PaintableAlone(scale);
    if (!handle) {
        return false;
    }
    const QRegion painted = area & rect();
    if (painted.isEmpty()) {
        return true;
    }
    QWidget* top = window();
    QBackingStore* store = top->backingStore();
    const QPoint offset = mapTo(top, QPoint(0, 0));
    const QRegion region = painted.translated(offset);
    // The backing store gets the same pixels as a repaint would draw, so that
    // a later expose, which Qt serves from it, shows them too.
    store->beginPaint(region);
    {
        QPainter painter(store->paintDevice());
        painter.translate(offset);
        painter.setClipRegion(painted);
        PaintWith(painter);
    }
    store->endPaint();
    store->flush(region, handle);
    return true;
}

bool TGraphicControl::CopyToScreenNow(const QImage& picture, std::span<const TPixelCopy> copies) {
    int scale = 1;
    QWindow* handle = PaintableAlone(scale);
    QWidget* top = window();
    if (!handle || picture.format() != QImage::Format_RGB32 || !CanPutWindowPixels(top)) {
        return false;
    }
    QRect bounds;
    for (const TPixelCopy& copy : copies) {
        if (!picture.rect().contains(copy.Source) ||
            !rect().contains(QRect(copy.Target, copy.Source.size()))) {
            return false;
        }
        bounds |= QRect(copy.Target, copy.Source.size());
    }
    if (bounds.isEmpty()) {
        return true;
    }
    QBackingStore* store = top->backingStore();
    const QPoint offset = mapTo(top, QPoint(0, 0));
    // The backing store gets the pixels first: Qt serves a later expose from
    // it, and it marks them as not yet sent to its own copy on the server.
    store->beginPaint(QRegion(bounds.translated(offset)));
    auto* image = static_cast<QImage*>(store->paintDevice());
    const QRect device((bounds.topLeft() + offset) * scale, bounds.size() * scale);
    // Qt 6.4's backing store on X11 is a 32-bit image of the window's device
    // pixels, one that shares its pixels with nobody; any other is painted,
    // as is one left at another scale until Qt repaints after a change of
    // screen or scale.
    if (store->paintDevice()->devType() != QInternal::Image || image->depth() != 32 ||
        !image->isDetached() || image->size() != top->size() * scale) {
        store->endPaint();
        return false;
    }
    // Rows are reached from the first one: QImage::scanLine() checks for
    // sharing on every call.
    uchar* const bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const uchar* const from = picture.constBits();
    const qsizetype fromStride = picture.bytesPerLine();
    for (const TPixelCopy& copy : copies) {
        const QPoint at = (copy.Target + offset) * scale;
        for (int y = 0; y < copy.Source.height(); ++y) {
            const auto* in =
                reinterpret_cast<const QRgb*>(from + (copy.Source.y() + y) * fromStride) +
                copy.Source.x();
            for (int row = 0; row < scale; ++row) {
                auto* out =
                    reinterpret_cast<QRgb*>(bits + (at.y() + y * scale + row) * stride) + at.x();
                // Whole pixels, each repeated scale times: what Qt's painter
                // draws of an unsmoothed picture at a whole-number scale.
                if (scale == 1) {
                    std::copy_n(in, copy.Source.width(), out);
                } else {
                    for (int x = 0; x < copy.Source.width(); ++x) {
                        std::fill_n(out + x * scale, scale, in[x]);
                    }
                }
            }
        }
    }
    store->endPaint();
    PutWindowPixels(top, *image, device);
    return true;
}

bool TGraphicControl::event(QEvent* event) {
    if (Mouse.Route(this, event)) {
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        EnsureFontSubstitutes();
    }
    return QWidget::event(event);
}
