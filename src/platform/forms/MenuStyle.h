// SPDX-License-Identifier: MIT
#pragma once

#include <QStyle>

// The look of a form's popup menu: the place in front of each item shows
// nothing unless the item is checked, and a checked item shows a plain check
// mark there, not a box. Qt's styles (Fusion on Qt 6.4) draw a box beside
// every item that can be checked, empty while it is not. One style serves
// every menu; it lives as long as the Qt application object.
QStyle* MenuStyle();
