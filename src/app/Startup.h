// SPDX-License-Identifier: MIT
#pragma once

// Creates the monitor window, then the options dialog, inside the entry
// point's guard: an error that escapes either construction is reported in the
// standard error box, and false says that start-up has ended there.
bool CreateForms();
