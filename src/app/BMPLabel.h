// SPDX-License-Identifier: MIT
#pragma once

#include "forms/GraphicControl.h"
#include "graphics/Bitmap.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFlags>
#include <QRegion>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <memory>
#include <optional>

enum TStretchModeFlag { smHorizontal = 0x1, smVertical = 0x2 };
Q_DECLARE_FLAGS(TStretchMode, TStretchModeFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TStretchMode)

// Shows its Caption with glyphs cut from a picture strip, its BaseBitmap: the
// character at position p of BitmapString is drawn from cell p of the strip,
// all cells being as wide as the strip divided by the length of BitmapString
// and as high as the strip. Characters are single bytes of the texts' UTF-8
// form; a character the strip lacks is skipped without a gap.
//
// Setters only request a repaint, and only on a real change. The paint sizes
// the label to the rendered row (AutoSize) or stretches the row over it
// (StretchMode); AutoSize and a non-empty StretchMode exclude each other.
class TBitmapLabel : public TGraphicControl {
    Q_OBJECT

public:
    explicit TBitmapLabel(QWidget* owner = nullptr);
    ~TBitmapLabel() override;

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    // The label's own bitmap object, for the label's whole life. Loading a
    // picture straight into it changes the pixels the glyphs are cut from but
    // not the cell size, and requests no repaint.
    TBitmap* BaseBitmap() const { return FBaseBitmap.get(); }
    // Copies Value's picture (nullptr empties it) and recomputes the cell size.
    void SetBaseBitmap(const TBitmap* Value);

    QString BitmapString() const { return QString::fromUtf8(FBitmapString); }
    void SetBitmapString(const QString& Value);

    QString Caption() const { return QString::fromUtf8(FCaption); }
    void SetCaption(const QString& Value);

    TStretchMode StretchMode() const { return FStretchMode; }
    void SetStretchMode(TStretchMode Value);

    // The glyph cell as computed at its last recomputation.
    int GlyphWidth() const { return FGlyphWidth; }
    int GlyphHeight() const { return FGlyphHeight; }

    // The characters of the caption that the glyphs draw: none while the
    // label has no glyph cell, so a failure text shows nothing.
    QString Shown() const { return ShownCharacters(FCaption); }
    // What the label shows as a number, without its group separators
    // ("1,048,576" is 1048576); nothing when it shows no whole number.
    QVariant Figure() const;

    // Tells a listening screen reader, through Qt's accessibility events on
    // this label, what the label says now (its accessible name, text and
    // value), when that is not what it was last told, at the pace of
    // WhenToTell (SpeechPace.h). What the label is asked always answers
    // what it says now.
    void TellAccessibleChange();

protected:
    void Paint() override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void UpdateGlyphMetrics();
    QString ShownCharacters(const QByteArray& caption) const;
    // The cells whose glyph differs between oldCaption and the caption, each
    // with its glyph's cell in the strip, when both rows have as many glyphs
    // and the label already has the row's size; nothing when the label must
    // be repainted whole.
    using TCellCopies = QVarLengthArray<TPixelCopy, 16>;
    std::optional<TCellCopies> ChangedCells(const QByteArray& oldCaption) const;

    bool FAutoSize = true;
    std::unique_ptr<TBitmap> FBaseBitmap;
    QByteArray FBitmapString; // UTF-8, looked up byte by byte
    QByteArray FCaption;      // UTF-8
    TStretchMode FStretchMode;
    int FGlyphWidth = 0;
    int FGlyphHeight = 0;
    // What a screen reader was last told the label says.
    QString FToldName;
    QString FToldText;
    // Since the label last spoke while focused: its focus, or a change told.
    QElapsedTimer FSpoken;
    // Ends a pause in which a change was held back.
    QBasicTimer FPause;
};

// Restores a label as its form does: the stored picture goes straight into the
// label's own bitmap, then BitmapString and Caption arrive through their
// setters, so the cell size comes from that picture.
void RestoreBitmapLabel(TBitmapLabel* label, const QString& pictureFile,
                        const QString& bitmapString, const QString& caption);
