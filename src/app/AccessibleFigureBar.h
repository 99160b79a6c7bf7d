// SPDX-License-Identifier: MIT
#pragma once

#include "forms/AccessibleWidget.h"

class TFigureBar;

// What a screen reader finds of the strip's figures as one: a status bar
// over the whole strip whose children are the figure labels. A screen reader
// reads a focused status bar with all that it holds (Orca does, and reads it
// again on "where am I" and on its "read the status bar" command), which is
// what the strip is to a person: the figures at a glance.
class TAccessibleFigureBar : public TAccessibleWidget {
public:
    explicit TAccessibleFigureBar(TFigureBar* bar);

    QRect rect() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    TFigureBar* Bar() const;
};

// The status bar that presents label among the figures, if one does.
TFigureBar* FigureBarOf(const QWidget* label);

// Has Qt's accessibility make a TAccessibleFigureBar for every figure bar.
void InstallAccessibleFigureBars();
