// SPDX-License-Identifier: MIT
#pragma once

// Has Qt's accessibility present every form as a window, named by its
// caption: a form is a plain QWidget to Qt, which a screen reader would
// otherwise find as a nameless filler. Its children are the controls a
// person can perceive: hidden controls and pictures without a name (a
// background) are left out, so that nothing nameless stands in front of
// what the form shows.
void InstallAccessibleForms();
