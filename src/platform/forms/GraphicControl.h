// SPDX-License-Identifier: MIT
#pragma once

#include "core/Types.h"
#include "forms/ControlEvents.h"

#include <QFlags>
#include <QRect>
#include <QWidget>
#include <memory>
#include <span>

class QPainter;
class QWindow;
class TCanvas;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A part of a picture copied onto a control unscaled: Source in the picture,
// Target the place of its top-left corner in the control.
struct TPixelCopy {
    QRect Source;
    QPoint Target;
};

enum TControlStyleFlag { csOpaque = 0x1 };
Q_DECLARE_FLAGS(TControlStyle, TControlStyleFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TControlStyle)

// A control that only paints: a child widget of its form that draws through
// Canvas() in Paint(), with the canvas's origin at its top-left corner and
// drawing clipped to its bounds. While csOpaque is in its style it claims its
// whole area (Qt::WA_OpaquePaintEvent), so the parent does not paint beneath it.
class TGraphicControl : public QWidget {
    Q_OBJECT

public:
    explicit TGraphicControl(QWidget* parent = nullptr);
    ~TGraphicControl() override;

    // Setting a bound to its current value does nothing; a real change has Qt
    // repaint the old and the new area.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    void SetBounds(int left, int top, int width, int height);
    TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }

    // Kept for the painting rules that ask for it. No control of the program is
    // aligned, so the alignment lays nothing out.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    // The parent's colour (its palette's Window colour) until a colour of the
    // control's own is set.
    TColor Color() const;
    void SetColor(const TColor& value);
    bool ParentColor() const { return FParentColor; }

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value);

    QString Hint() const { return toolTip(); }
    void SetHint(const QString& value) { setToolTip(value); }

    bool Visible() const { return !isHidden(); }
    void SetVisible(bool value) { setVisible(value); }

    // Bound to the control only while Paint runs; outside a paint it draws nothing.
    TCanvas* Canvas() const { return FCanvas.get(); }

    TMouseEvents Mouse;

    // Requests a later repaint of the control's area. While csOpaque is in the
    // style at the moment of the call, the control alone repaints; otherwise
    // the parent and the siblings beneath repaint that area first. Either way
    // the controls lying over it repaint where they overlap it.
    virtual void Invalidate();

    // Paints area (in the control's coordinates) at once, straight into its
    // window's backing store, and sends only that area to the screen: no paint
    // event, no repaint of anything else. Returns false, having painted
    // nothing, where the control cannot be painted alone: it or its window is
    // not on the screen, the window's scale factor is not a whole number,
    // csOpaque is off or an erasing repaint is pending, or a visible sibling
    // lies over it. The caller then invalidates.
    bool PaintNow(const QRegion& area);

    // The steady state of a control whose pixels are parts of one picture
    // (QImage::Format_RGB32): copies them into its window's backing store at
    // once, scaled by whole pixels as a paint would, and sends their bounding
    // area straight to the window on the screen in one put (see DirectPut.h),
    // without Qt's painter, paint event or flush. Only the steady state takes
    // this way; anything else returns false, having drawn nothing, and the
    // caller paints: where PaintNow would return false, where the window
    // system cannot take a put into the window (Qt's offscreen and Wayland
    // platforms, a screen whose pixels differ from Qt's), or where a part
    // lies outside the picture or the control.
    bool CopyToScreenNow(const QImage& picture, std::span<const TPixelCopy> copies);

protected:
    virtual void Paint() {}

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void UpdateOpaqueAttribute();
    // The control's window where the control can be painted alone now, with
    // its whole-number scale factor; nullptr otherwise (see PaintNow).
    QWindow* PaintableAlone(int& scale) const;
    // Runs Paint with the canvas bound to painter, reporting its errors.
    void PaintWith(QPainter& painter);
    // The visible siblings that lie over the control, lowest first.
    QList<QWidget*> SiblingsAbove() const;

    std::unique_ptr<TCanvas> FCanvas;
    TControlStyle FControlStyle;
    TAlign FAlign = alNone;
    TColor FColor;
    bool FParentColor = true;
    bool FErasePending = false;
    // The window's scale when Qt last painted the control itself, and
    // whether Qt has painted it at more than one scale.
    qreal FPaintedRatio = 0;
    bool FScaleChanged = false;
};
