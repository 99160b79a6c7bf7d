// SPDX-License-Identifier: MIT
#pragma once

#include "BMPLabel.h"
#include "FigureBar.h"
#include "Settings.h"
#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/MenuItem.h"
#include "forms/ScreenWatch.h"
#include "forms/Timer.h"
#include "registry/Registry.h"

#include <QList>
#include <QMenu>
#include <QSet>
#include <QString>
#include <memory>

// The monitor window: a borderless strip with the background picture and two
// digit labels, dragged by any mouse button, with its popup menu.
class TFMain : public TForm {
    Q_OBJECT

public:
    TFMain();

    // The designer's default names stay where the form has them: Timer1,
    // Image1 and PopupMenu1.
    TTimer* Timer1;               // drives the sampling, one tick per Interval
    TBitmapLabel* BLRIREzura;     // the processor usage in percent, named after the program
    TBitmapLabel* BLFreePhysical; // the free physical memory in pages
    TImage* Image1;               // the strip's background picture
    QMenu* PopupMenu1;            // the strip's menu: option, ontop, close
    TMenuItem* close;
    TMenuItem* option;
    TMenuItem* ontop;

    void Timer1Timer(QObject* Sender);
    void FormActivate(QObject* Sender);
    void BOptionClick(QObject* Sender);
    void closeClick(QObject* Sender);
    void ontopClick(QObject* Sender);
    void optionClick(QObject* Sender);
    void FormCreate(QObject* Sender);
    void FormMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void FormMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);

    // A figure on the strip; the rows are in UMain.cpp.
    struct TFigure;
    // The labels of the figures, in the order of the rows: what a skin's
    // glyph band goes to.
    QList<TBitmapLabel*> FigureLabels() const;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    void LoadForm();
    // Brings the strip onto the nearest screen when no pixel of it is on any
    // screen; leaves it where it is otherwise.
    void KeepOnScreen();
    // One open-read-close cycle of a statistics key; false when it does not
    // open. The key is closed also when the read fails.
    bool ReadStatistic(const QString& key, const QString& value, std::int32_t& sample);
    // Reads the figure under a statistics key and shows it in its label;
    // false, and the label unchanged, when the key does not open.
    bool ShowReading(const QString& key, const TFigure& figure);
    // Runs one sampling cycle of a value. Its error is reported when the
    // value was readable before; while it stays unreadable, only once.
    template <class Cycle> void SampleCycle(const QString& value, Cycle cycle);
    // The stored values (StoredSettings.h), each in its own cycle, in the
    // table's order.
    void WriteSettings(TRegistry& Reg);
    // After the settings could not be saved: whether the close goes on
    // without them, as told or as the user answers.
    bool CloseWithoutSaving(const ERegistryException& error);

    bool Dragging = false;
    TPoint DragPoint;
    // The figures as one, for the keyboard and a screen reader.
    TFigureBar* FFigures = nullptr;
    // Screens plugged out, shrunk or rearranged while the strip runs.
    TScreenWatch* FScreenWatch = nullptr;
    // The statistics values whose last read failed, already reported.
    QSet<QString> FUnreadableValues;
};

// Groups the last digits of a number's text with commas: in front of the last
// three characters and, for texts longer than six, in front of the last seven.
QString InsertThousandsSeparators(QString s);

extern TFMain* FMain;

namespace UMain {
// Serves the settings and the performance statistics; released at the end of
// the monitor window's close handler.
extern std::unique_ptr<TRegistry> Reg;
} // namespace UMain
