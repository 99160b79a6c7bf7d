// SPDX-License-Identifier: MIT
#pragma once

// Has Qt's accessibility present every form as a window, named by its
// caption: a form is a plain QWidget to Qt, which a screen reader would
// otherwise find as a nameless filler.
void InstallAccessibleForms();
