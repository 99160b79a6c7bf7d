// SPDX-License-Identifier: MIT
#pragma once

#include <xcb/xcb_ewmh.h>

// The atoms of the window managers' conventions (EWMH) on Qt's X connection,
// for xcb-ewmh's requests. They are interned the first time they are asked
// for, all in one batch: every request is sent before the first reply is
// waited for, so the whole set costs one round trip to the X server. They are
// kept while the application lives, so that no later show, change of the
// on-top state or drag waits for the server again: over a remote X
// connection each round trip is the network's delay. Nothing when the server
// did not answer the batch, as when the connection broke, which Qt reports
// itself.
xcb_ewmh_connection_t* Ewmh(xcb_connection_t* connection);
