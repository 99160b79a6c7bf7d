// SPDX-License-Identifier: MIT
#pragma once

#include <QDeadlineTimer>
#include <QtTest>
#include <algorithm>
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

// A bound of ms, times LUMETTA_TEST_PATIENCE where that is a whole number
// above one: a machine slower still, a debugger.
inline int Patience(int ms) {
    return ms * std::clamp(qEnvironmentVariableIntValue("LUMETTA_TEST_PATIENCE"), 1, 100);
}

// The longest a wait on another program may last before it counts as hung:
// such a wait ends as soon as that program has done what was waited for or
// has ended, so this bound is no guess of how fast the machine is, only a
// guard that keeps a hang from blocking a run for ever.
inline int HangGuardMs() {
    return Patience(3 * 60 * 1000);
}

// Checks of what the desktop shows, which hold once the programs have done
// their part and take longer on a busy machine. A check ends as soon as it
// holds, so its ceiling, half a minute, costs nothing when all is well; a
// check that fails says what it last saw, as QCOMPARE and QVERIFY do. The
// ceiling is kept by the clock: Qt's QTRY_ counts its steps instead, and
// on a loaded machine (Qt 6.4, Xvfb with herbstluftwm) gave up after a
// second or two of real time.
#define DESKTOP_TRY_VERIFY(expr)                                                                   \
    do {                                                                                           \
        WaitUntil([&] { return bool(expr); }, Patience(30000));                                    \
        QVERIFY(expr);                                                                             \
    } while (false)
#define DESKTOP_TRY_VERIFY2(expr, message)                                                         \
    do {                                                                                           \
        WaitUntil([&] { return bool(expr); }, Patience(30000));                                    \
        QVERIFY2(expr, message);                                                                   \
    } while (false)
#define DESKTOP_TRY_COMPARE(expr, expected)                                                        \
    do {                                                                                           \
        WaitUntil([&] { return (expr) == (expected); }, Patience(30000));                          \
        QCOMPARE(expr, expected);                                                                  \
    } while (false)
