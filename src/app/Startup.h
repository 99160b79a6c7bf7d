// SPDX-License-Identifier: MIT
#pragma once

// The program's start-up, as the entry point, the test fixtures and the
// benchmarks run it, once a TApplication is in place: the two units'
// registry objects, the window icon and what a screen reader is offered of
// the forms and the digit labels, then the monitor window, then the options
// dialog. The
// forms are made inside the entry point's guard: an error that escapes either
// construction is reported in the standard error box, and false says that
// start-up has ended there.
bool StartUp();
