// SPDX-License-Identifier: MIT
#pragma once

#include "BMPLabel.h"
#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/MenuItem.h"
#include "forms/ScreenWatch.h"
#include "forms/Timer.h"
#include "registry/Registry.h"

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

    TTimer* Timer1;
    TBitmapLabel* BLRIREzura;
    TBitmapLabel* BLFreePhysical;
    TImage* Image1;
    QMenu* PopupMenu1;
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
    // Runs one sampling cycle of a value. Its error is reported when the
    // value was readable before; while it stays unreadable, only once.
    template <class Cycle> void SampleCycle(const QString& value, Cycle cycle);
    // One open-write-close cycle of the settings key; a key that cannot be
    // made fails as the write would.
    template <class Write> void WriteSetting(const QString& name, Write write);

    bool Dragging = false;
    TPoint DragPoint;
    // Screens plugged out, shrunk or rearranged while the strip runs.
    TScreenWatch* FScreenWatch = nullptr;
    // The statistics values whose last read failed, already reported.
    QSet<QString> FUnreadableValues;
};

// Groups the last digits of a number's text with commas: in front of the last
// three characters and, for texts longer than six, in front of the last seven.
QString InsertThousandsSeparators(QString s);

extern TFMain* FMain;

// Where the settings live under HKEY_CURRENT_USER.
inline const QString SettingsKey = QStringLiteral("Software\\qel\\RIREzura");

namespace UMain {
// Serves the settings and the performance statistics; released at the end of
// the monitor window's close handler.
extern std::unique_ptr<TRegistry> Reg;
} // namespace UMain
