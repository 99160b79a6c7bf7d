#pragma once

#include <QtTest>

// Runs a step made of checks of its own and ends the test at its first
// failure, as a check in the test itself would.
#define STEP(step)                                                                                 \
    do {                                                                                           \
        step;                                                                                      \
        if (QTest::currentTestFailed()) {                                                          \
            return;                                                                                \
        }                                                                                          \
    } while (false)
