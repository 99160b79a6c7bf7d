// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QSet>
#include <QWidget>

class TBitmapLabel;

// The strip's figures taken as one, for the keyboard and a screen reader: a
// status bar that holds the figure labels. It takes the keyboard's focus
// whenever its window is activated, so that a screen reader says every figure
// then, and on a "where am I"; Tab goes on to each figure and back. It draws
// nothing and takes no mouse: it has no size, and the labels stay the form's
// own controls, painted and dragged as before.
class TFigureBar : public QWidget {
    Q_OBJECT

public:
    explicit TFigureBar(QWidget* form);

    void SetFigures(const QList<TBitmapLabel*>& figures) { FFigures = figures; }
    const QList<TBitmapLabel*>& Figures() const { return FFigures; }

    // Whether a figure shows a reading: until its first, a figure shows its
    // design-time digits, which a screen reader must not take for one.
    bool HasReading(const TBitmapLabel* figure) const { return FRead.contains(figure); }
    void SetHasReading(const TBitmapLabel* figure) { FRead.insert(figure); }

protected:
    bool event(QEvent* event) override;

private:
    QList<TBitmapLabel*> FFigures;
    QSet<const TBitmapLabel*> FRead;
};
