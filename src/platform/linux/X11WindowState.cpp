/*
 * Sends the window manager one client message that adds two states to a visible window. Atom first
 * turns each name into the server's number for it; without X11, with a hidden window or after a
 * failed lookup, nothing is sent.
 */
#include "X11WindowState.h"

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstring>

namespace {
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    // The 0 has the server create a name it lacks, so only a failed request gives XCB_ATOM_NONE.
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    // xcb leaves the reply for its caller to free.
    std::free(reply);
    return atom;
}
} // namespace

void SetSkipTaskbarAndPager(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->isVisible()) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = Atom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE) {
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

    // A mapped window's state belongs to the window manager: ask it.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = 1; // _NET_WM_STATE_ADD
    message.data.data32[1] = skipTaskbar;
    message.data.data32[2] = skipPager;
    message.data.data32[3] = 1; // from a normal application
    // Sent to the root, where the window manager listens under these masks; message.window names
    // the window meant.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // xcb buffers requests; unflushed, the message could wait there indefinitely.
    xcb_flush(connection);
}
