#include "forms/WindowSystem.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstring>

namespace {
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The connection to the X server, or nothing when the window is not on an
// X11 screen. Qt's offscreen platform also answers to the X11 interface (Qt 6.4),
// without a connection.
xcb_connection_t* Connection(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->isVisible() || !window->windowHandle()) {
        return nullptr;
    }
    return x11->connection();
}

// The id of the window as it is now: QWidget::winId() keeps the id of a
// native window that was made anew when the window flags changed.
xcb_window_t NativeId(QWidget* window) {
    return static_cast<xcb_window_t>(window->windowHandle()->winId());
}
// The frame the window manager draws around the window, in device pixels;
// none while it has not said.
QMargins FrameExtents(xcb_connection_t* connection, xcb_window_t id) {
    QMargins frame;
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (reply) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
            // Left, right, top, bottom.
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            frame = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]),
                             static_cast<int>(values[1]), static_cast<int>(values[3]));
        }
        std::free(reply);
    }
    return frame;
}
} // namespace

void PreferNativeWindowSystem() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return;
    }
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    }
}

void PreferLeanEventLoop() {
    // With GLib's dispatcher (Qt 6.4), every pass of the loop goes through
    // GLib's sources and wakes the thread more often than the timer asks.
    qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
    // A shared-memory put (Qt 6.4) waits for the server's completion event,
    // which wakes Qt's event reader thread and then the main thread once more
    // for every repaint. The strip's few hundred bytes gain nothing from
    // shared memory.
    qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

void SetSkipTaskbarAndPager(QWidget* window) {
    xcb_connection_t* connection = Connection(window);
    if (!connection) {
        return;
    }
    const xcb_window_t id = NativeId(window);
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
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

std::optional<QPoint> ServerFramePosition(QWidget* window) {
    xcb_connection_t* connection = Connection(window);
    if (!connection) {
        return std::nullopt;
    }
    const xcb_window_t id = NativeId(window);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, screen->root, 0, 0), nullptr);
    if (!origin) {
        return std::nullopt;
    }
    QPoint position(origin->dst_x, origin->dst_y);
    std::free(origin);
    const QMargins frame = FrameExtents(connection, id);
    position -= QPoint(frame.left(), frame.top());
    // Qt works in device-independent pixels.
    return position / window->devicePixelRatioF();
}

std::optional<QMargins> ServerFrameMargins(QWidget* window) {
    xcb_connection_t* connection = Connection(window);
    if (!connection) {
        return std::nullopt;
    }
    const QMargins frame = FrameExtents(connection, NativeId(window));
    const qreal ratio = window->devicePixelRatioF();
    return QMargins(qRound(frame.left() / ratio), qRound(frame.top() / ratio),
                    qRound(frame.right() / ratio), qRound(frame.bottom() / ratio));
}
