// SPDX-License-Identifier: MIT
#include "BMPLabel.h"

#include "SpeechPace.h"
#include "graphics/Canvas.h"

#include <QAccessible>
#include <QEvent>
#include <QLocale>
#include <QTimerEvent>
#include <utility>

TBitmapLabel::TBitmapLabel(QWidget* owner)
    : TGraphicControl(owner), FBaseBitmap(std::make_unique<TBitmap>()) {
    // The label covers its whole area, so its repaints leave the parent's
    // background alone.
    SetControlStyle(ControlStyle() | csOpaque);
    SetHeight(20);
    SetWidth(100);
    SetCaption(QString());
    SetBitmapString(QString());
}

TBitmapLabel::~TBitmapLabel() = default;

void TBitmapLabel::SetAutoSize(bool Value) {
    if (Value == FAutoSize) {
        return;
    }
    if (Value) {
        FStretchMode = {};
    }
    FAutoSize = Value;
    Invalidate();
}

void TBitmapLabel::SetBaseBitmap(const TBitmap* Value) {
    if (Value == FBaseBitmap.get()) {
        return;
    }
    FBaseBitmap->Assign(Value);
    UpdateGlyphMetrics();
    Invalidate();
}

void TBitmapLabel::SetBitmapString(const QString& Value) {
    const QByteArray bytes = Value.toUtf8();
    if (bytes == FBitmapString) {
        return;
    }
    FBitmapString = bytes;
    UpdateGlyphMetrics();
    Invalidate();
}

void TBitmapLabel::SetCaption(const QString& Value) {
    const QByteArray bytes = Value.toUtf8();
    if (bytes == FCaption) {
        return;
    }
    const QByteArray old = std::exchange(FCaption, bytes);
    // Told before the drawing, which may end this call early.
    TellAccessibleChange();
    // The steady state of a monitor: a figure that changes some digits but
    // not its width. Only the cells that changed are drawn, at once: copied
    // from the strip straight to the screen where the window system takes
    // that, else painted; any other change repaints the label as a whole.
    const std::optional<TCellCopies> changed = ChangedCells(old);
    if (!changed) {
        Invalidate();
        return;
    }
    if (CopyToScreenNow(FBaseBitmap->Image(), *changed)) {
        return;
    }
    QRegion cells;
    for (const TPixelCopy& copy : *changed) {
        cells += QRect(copy.Target, copy.Source.size());
    }
    if (!PaintNow(cells)) {
        Invalidate();
    }
}

QString TBitmapLabel::ShownCharacters(const QByteArray& caption) const {
    if (FGlyphWidth <= 0) {
        return {};
    }
    QByteArray shown;
    for (const char c : caption) {
        if (FBitmapString.contains(c)) {
            shown += c;
        }
    }
    return QString::fromUtf8(shown);
}

QVariant TBitmapLabel::Figure() const {
    bool ok = false;
    const qlonglong value = QLocale::c().toLongLong(Shown().remove(QLatin1Char(',')), &ok);
    return ok ? QVariant(value) : QVariant();
}

void TBitmapLabel::TellAccessibleChange() {
    // The steady state costs nothing while no assistive technology listens.
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this);
    if (!self) {
        return;
    }
    const QString name = self->text(QAccessible::Name);
    QAccessibleTextInterface* textInterface = self->textInterface();
    const QString text =
        textInterface ? textInterface->text(0, textInterface->characterCount()) : QString();
    if (name == FToldName && text == FToldText) {
        FPause.stop();
        return;
    }
    const TTelling telling =
        WhenToTell(isActiveWindow(), hasFocus(),
                   FSpoken.isValid() ? std::optional<long long>(FSpoken.elapsed()) : std::nullopt);
    switch (telling.When) {
    case TTelling::TWhen::AtActivation:
        // See event().
        FPause.stop();
        return;
    case TTelling::TWhen::AfterPause:
        FPause.start(telling.WaitMs, this);
        return;
    case TTelling::TWhen::Now:
        FPause.stop();
        break;
    }
    // Raised on the label itself: whichever interface Qt's accessibility
    // made for it answers what the label says now.
    QAccessibleTextUpdateEvent textChange(this, 0, FToldText, text);
    QAccessible::updateAccessibility(&textChange);
    QAccessibleValueInterface* valueInterface = self->valueInterface();
    QAccessibleValueChangeEvent value(this,
                                      valueInterface ? valueInterface->currentValue() : QVariant());
    QAccessible::updateAccessibility(&value);
    // The name carries the figure: a screen reader says the new name of the
    // object that has the focus (Orca does), and of no other.
    QAccessibleEvent nameChange(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChange);
    FToldName = name;
    FToldText = text;
    if (hasFocus()) {
        FSpoken.start();
    }
}

bool TBitmapLabel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        // A screen reader says the label as the focus lands on it.
        FSpoken.start();
        break;
    case QEvent::WindowActivate:
        // Held back while the window was inactive; the focus is not on the
        // label at the activation (TFigureBar), so nothing is said of it.
        TellAccessibleChange();
        break;
    default:
        break;
    }
    return TGraphicControl::event(event);
}

void TBitmapLabel::timerEvent(QTimerEvent* event) {
    if (event->timerId() != FPause.timerId()) {
        TGraphicControl::timerEvent(event);
        return;
    }
    FPause.stop();
    TellAccessibleChange();
}

std::optional<TBitmapLabel::TCellCopies>
TBitmapLabel::ChangedCells(const QByteArray& oldCaption) const {
    if (!FAutoSize || Align() != alNone || FBitmapString.isEmpty() || FGlyphWidth <= 0 ||
        FCaption.isEmpty() || oldCaption.isEmpty() || Height() != FGlyphHeight) {
        return std::nullopt;
    }
    // The glyph cells of both captions in order, characters without a glyph
    // left out as the paint leaves them out.
    auto next = [this](const QByteArray& caption, qsizetype& at) -> qsizetype {
        while (at < caption.size()) {
            const qsizetype p = FBitmapString.indexOf(caption.at(at++));
            if (p >= 0) {
                return p;
            }
        }
        return -1;
    };
    TCellCopies changed;
    qsizetype atOld = 0;
    qsizetype atNew = 0;
    int cells = 0;
    for (;;) {
        const qsizetype was = next(oldCaption, atOld);
        const qsizetype is = next(FCaption, atNew);
        if (was < 0 || is < 0) {
            // A row that grows or shrinks resizes the label.
            if (was != is) {
                return std::nullopt;
            }
            break;
        }
        if (was != is) {
            changed.append({QRect(static_cast<int>(is) * FGlyphWidth, 0, FGlyphWidth, FGlyphHeight),
                            QPoint(cells * FGlyphWidth, 0)});
        }
        ++cells;
    }
    if (cells == 0 || Width() != cells * FGlyphWidth) {
        return std::nullopt;
    }
    return changed;
}

void TBitmapLabel::SetStretchMode(TStretchMode Value) {
    if (Value == FStretchMode) {
        return;
    }
    if (Value) {
        FAutoSize = false;
    }
    FStretchMode = Value;
    // A stretched row may cover less of the label than before, so this one
    // repaint has the parent erase its background under the label first.
    SetControlStyle(ControlStyle() & ~TControlStyle(csOpaque));
    Invalidate();
    SetControlStyle(ControlStyle() | csOpaque);
}

void TBitmapLabel::UpdateGlyphMetrics() {
    const qsizetype n = FBitmapString.size();
    if (n == 0) {
        return;
    }
    FGlyphHeight = FBaseBitmap->Height();
    FGlyphWidth = static_cast<int>(FBaseBitmap->Width() / n);
}

void TBitmapLabel::Paint() {
    if (Width() < 5 && Height() < 5) {
        SetWidth(5);
        SetHeight(10);
    }

    // The off-screen picture, at the label's size and in its colour. Being a
    // local, it is freed on every way out of the paint.
    TBitmap picture;
    picture.SetWidth(Width());
    picture.SetHeight(Height());
    TCanvas* canvas = picture.Canvas();
    canvas->Brush.Color = Color();
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(ClientRect());

    // Without a BitmapString no glyph can be found: the label shows its colour
    // over its whole area rather than whatever was there before.
    TRect dest = ClientRect();
    if (!FBitmapString.isEmpty()) {
        TRect cell = Rect(0, 0, FGlyphWidth, FGlyphHeight);
        for (const char c : FCaption) {
            const qsizetype p = FBitmapString.indexOf(c);
            if (p < 0) {
                continue;
            }
            const int left = static_cast<int>(p) * FGlyphWidth;
            canvas->CopyRect(cell, FBaseBitmap->Canvas(),
                             Rect(left, 0, left + FGlyphWidth, FGlyphHeight));
            OffsetRect(cell, FGlyphWidth, 0);
        }
        const int renderedWidth = cell.Left;

        // Cut to the rendered row; what the row gains is filled with Color.
        picture.SetHeight(FGlyphHeight);
        picture.SetWidth(renderedWidth);
        dest = Rect(0, 0, renderedWidth, FGlyphHeight);

        if (FAutoSize && Align() == alNone) {
            if (FCaption.isEmpty()) {
                SetWidth(5);
                SetHeight(20);
            } else {
                SetWidth(renderedWidth);
                SetHeight(FGlyphHeight);
            }
        } else {
            if (FStretchMode.testFlag(smVertical)) {
                dest = Rect(0, 0, picture.Width(), Height());
            }
            if (FStretchMode.testFlag(smHorizontal)) {
                dest = Rect(0, 0, Width(), dest.Bottom);
            }
        }
    }

    Canvas()->StretchDraw(dest, &picture);
}

void RestoreBitmapLabel(TBitmapLabel* label, const QString& pictureFile,
                        const QString& bitmapString, const QString& caption) {
    label->BaseBitmap()->LoadFromFile(pictureFile);
    label->SetBitmapString(bitmapString);
    label->SetCaption(caption);
}
