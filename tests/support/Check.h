#pragma once

#include <QtTest>

// Runs a helper that checks with QVERIFY and the like, and leaves the test
// when one of its checks failed, as a check in the test itself would: a failed
// check returns from the helper only.
#define CHECKED(call)                                                                              \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed()) {                                                          \
            return;                                                                                \
        }                                                                                          \
    } while (false)
