#pragma once

#include <QDeadlineTimer>
#include <QtTest>
#include <functional>

// Asks until the answer is yes or the time is up, letting events in between;
// each question may start a tool, so it asks every 50 ms only.
inline bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!ready()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}
