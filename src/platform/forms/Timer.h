// SPDX-License-Identifier: MIT
#pragma once

#include "forms/ControlEvents.h"

#include <QDeadlineTimer>
#include <QObject>
#include <cstdint>

// A timer that calls OnTimer every Interval milliseconds through the
// dispatcher. It runs while it is enabled, has a non-zero interval and an
// event bound; every change of these starts it anew. The interval is an
// unsigned 32-bit count, so periods longer than Qt's timers take are run in
// pieces.
class TTimer : public QObject {
    Q_OBJECT

public:
    explicit TTimer(QObject* owner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    std::uint32_t Interval() const { return FInterval; }
    void SetInterval(std::uint32_t value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent value);

    bool Running() const { return FTimerId != 0; }

protected:
    // Starts one system timer; 0 when the system has none left.
    virtual int StartSystemTimer(int milliseconds);
    void timerEvent(QTimerEvent* event) override;

private:
    void UpdateTimer();
    void StartPiece();
    void StopTimer();

    bool FEnabled = true;
    std::uint32_t FInterval = 1000;
    TNotifyEvent FOnTimer;
    int FTimerId = 0;
    int FPieceMs = 0;
    QDeadlineTimer FDue;
};
