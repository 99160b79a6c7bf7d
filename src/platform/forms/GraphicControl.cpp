// SPDX-License-Identifier: MIT
#include "forms/GraphicControl.h"

#include "forms/Application.h"
#include "graphics/Canvas.h"

#include <QPainter>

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
    // Qt hands the parent's palette down to its children, so the control's own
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
    // Qt paints what lies beneath a widget only while the widget does not
    // claim its whole area. Without csOpaque the claim is dropped already; it
    // must stay dropped until this repaint has run, even when csOpaque comes
    // back in the meantime.
    if (!FControlStyle.testFlag(csOpaque)) {
        FErasePending = true;
    }
    update();
    // A repaint of this area of the form draws the controls lying over this
    // one again, over its new pixels. Qt leaves the area of an opaque sibling
    // out of the repaint of what lies beneath it, so each is asked itself;
    // otherwise it would go on showing what it drew over the old picture.
    QWidget* parent = parentWidget();
    if (!parent) {
        return;
    }
    // Qt keeps a parent's children in stacking order, the topmost last.
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
        if (!sibling || sibling->isWindow() || sibling->isHidden()) {
            continue;
        }
        const QRect overlap = sibling->geometry() & geometry();
        if (!overlap.isEmpty()) {
            sibling->update(overlap.translated(-sibling->pos()));
        }
    }
}

void TGraphicControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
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
    if (FErasePending) {
        FErasePending = false;
        UpdateOpaqueAttribute();
    }
}

bool TGraphicControl::event(QEvent* event) {
    if (Mouse.Route(this, event)) {
        return true;
    }
    return QWidget::event(event);
}
