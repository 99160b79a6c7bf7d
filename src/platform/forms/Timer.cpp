// SPDX-License-Identifier: MIT
#include "forms/Timer.h"

#include "core/Exception.h"
#include "forms/Application.h"
#include "forms/DirectPut.h"

#include <QTimerEvent>
#include <algorithm>
#include <climits>

TTimer::TTimer(QObject* owner) : QObject(owner) {}

TTimer::~TTimer() {
    StopTimer();
}

void TTimer::SetEnabled(bool value) {
    if (value != FEnabled) {
        FEnabled = value;
        UpdateTimer();
    }
}

void TTimer::SetInterval(std::uint32_t value) {
    if (value != FInterval) {
        FInterval = value;
        UpdateTimer();
    }
}

void TTimer::SetOnTimer(TNotifyEvent value) {
    FOnTimer = std::move(value);
    UpdateTimer();
}

int TTimer::StartSystemTimer(int milliseconds) {
    return startTimer(milliseconds, Qt::PreciseTimer);
}

void TTimer::StopTimer() {
    if (FTimerId != 0) {
        killTimer(FTimerId);
        FTimerId = 0;
    }
}

void TTimer::UpdateTimer() {
    StopTimer();
    if (FInterval != 0 && FEnabled && FOnTimer) {
        FDue = QDeadlineTimer(std::chrono::milliseconds(FInterval), Qt::PreciseTimer);
        StartPiece();
    }
}

void TTimer::StartPiece() {
    const std::int64_t remaining = std::max<std::int64_t>(FDue.remainingTime(), 0);
    FPieceMs = static_cast<int>(
        std::min<std::int64_t>(FInterval <= INT_MAX ? FInterval : remaining, INT_MAX));
    FTimerId = StartSystemTimer(FPieceMs);
    if (FTimerId == 0) {
        throw EOutOfResources::NoTimers();
    }
}

void TTimer::timerEvent(QTimerEvent* event) {
    if (event->timerId() != FTimerId) {
        QObject::timerEvent(event);
        return;
    }
    // Once the program is ending, the loop may still hand out a tick that was
    // due in the same pass as the close; the handlers' objects may be gone by
    // then (the monitor's close releases its registry object), so no tick runs.
    if (Application && Application->Terminated()) {
        return;
    }
    if (FInterval > INT_MAX) {
        // A long period runs as pieces: fire only when the whole period is over.
        StopTimer();
        if (!FDue.hasExpired()) {
            Application->Dispatch([&] { StartPiece(); });
            return;
        }
        FDue = QDeadlineTimer(std::chrono::milliseconds(FInterval), Qt::PreciseTimer);
        Application->Dispatch([&] { StartPiece(); });
    }
    // The handler may rebind the event; run a copy. Whatever it puts on the
    // screen goes out in one write when it returns.
    const TNotifyEvent handler = FOnTimer;
    const TPutHold hold;
    Application->Dispatch([&] { handler(this); });
}
