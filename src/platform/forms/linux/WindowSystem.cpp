// SPDX-License-Identifier: MIT
#include "forms/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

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

// Whether a window in the window manager's care is shown over part of this
// window, a child of the root: one stacked above it that overlaps it.
bool CoveredByManagedWindow(xcb_connection_t* connection, xcb_window_t id) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), std::free);
    using Geometry = std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)>;
    const Geometry own(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), std::free);
    if (!tree || !own) {
        return false;
    }
    // The root's children come bottom first.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
    const xcb_window_t* self = std::find(children, end, id);
    if (self == end) {
        return false;
    }
    const QRect area(own->x, own->y, own->width, own->height);
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> above;
    for (const xcb_window_t* child = self + 1; child != end; ++child) {
        above.emplace_back(xcb_get_window_attributes(connection, *child),
                           xcb_get_geometry(connection, *child));
    }
    bool covered = false;
    for (const auto& [attributesCookie, geometryCookie] : above) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> attributes(
            xcb_get_window_attributes_reply(connection, attributesCookie, nullptr), std::free);
        const Geometry geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr),
                                std::free);
        covered =
            covered || (attributes && geometry && !attributes->override_redirect &&
                        attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                        area.intersects(QRect(geometry->x, geometry->y,
                                              geometry->width + 2 * geometry->border_width,
                                              geometry->height + 2 * geometry->border_width)));
    }
    return covered;
}

// Tells the windows it watches that a window in the manager's care came
// over them, from the X server's visibility events.
class TCoveringWatch : public QAbstractNativeEventFilter {
public:
    static TCoveringWatch& Instance() {
        static TCoveringWatch watch;
        return watch;
    }
    void Watch(QWidget* window, std::function<void()> covered) {
        std::erase_if(FWatched, [window](const TWatched& watched) {
            return !watched.Window || watched.Window == window;
        });
        FWatched.push_back({window, std::move(covered)});
        if (!FInstalled) {
            qGuiApp->installNativeEventFilter(this);
            FInstalled = true;
        }
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) {
            return false;
        }
        const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
        if (visibility->state == XCB_VISIBILITY_UNOBSCURED) {
            return false;
        }
        for (const TWatched& watched : FWatched) {
            xcb_connection_t* connection = watched.Window ? Connection(watched.Window) : nullptr;
            if (connection && NativeId(watched.Window) == visibility->window &&
                CoveredByManagedWindow(connection, visibility->window)) {
                watched.Covered();
            }
        }
        return false;
    }

private:
    struct TWatched {
        QPointer<QWidget> Window;
        std::function<void()> Covered;
    };
    std::vector<TWatched> FWatched;
    bool FInstalled = false;
};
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
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 && window->windowHandle() ? x11->connection() : nullptr;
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

    if (!window->isVisible() || window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) {
        // Before the window is mapped its state is the client's own: the
        // window manager reads it when it takes the window, whether or not it
        // activates it, and Qt (6.4) adds its own states to what it finds. A
        // window that no manager takes keeps its own state throughout, and no
        // taskbar lists it anyway; Qt rewrites the state when it maps it.
        std::vector<xcb_atom_t> atoms;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024),
            nullptr);
        if (reply) {
            if (reply->format == 32) {
                const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
            }
            std::free(reply);
        }
        for (const xcb_atom_t atom : {skipTaskbar, skipPager}) {
            if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) {
                atoms.push_back(atom);
            }
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
        xcb_flush(connection);
        return;
    }

    // A mapped window's state belongs to the window manager: ask it.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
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

std::optional<bool> ShownAsAsked(QWidget* window, const QRect& asked) {
    xcb_connection_t* connection = Connection(window);
    if (!connection) {
        return std::nullopt;
    }
    using Geometry = std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)>;
    auto geometry = [connection](xcb_window_t id) {
        return Geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr),
            std::free);
    };
    const xcb_window_t id = NativeId(window);
    const Geometry own = geometry(id);
    if (!own) {
        return std::nullopt;
    }
    // The child of the root that holds the window: the manager's frame, or
    // the window itself.
    xcb_window_t outer = id;
    for (;;) {
        const std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, outer), nullptr),
            std::free);
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        outer = tree->parent;
    }
    const Geometry frame = outer == id ? Geometry(nullptr, std::free) : geometry(outer);
    const xcb_get_geometry_reply_t* shown = frame ? frame.get() : own.get();
    const qreal ratio = window->devicePixelRatioF();
    const QSize size(qRound(asked.width() * ratio), qRound(asked.height() * ratio));
    // A border of the X server's own (bspwm draws its border so), a frame
    // bigger than the window (a title, a border) or of another place, or a
    // size of the manager's choosing.
    if (own->border_width != 0 || shown->border_width != 0 ||
        QSize(own->width, own->height) != size || QSize(shown->width, shown->height) != size ||
        !FrameExtents(connection, id).isNull()) {
        return false;
    }
    if (frame && (own->x != 0 || own->y != 0)) {
        return false;
    }
    return ServerFramePosition(window) == asked.topLeft();
}

void WatchCoveringWindows(QWidget* window, std::function<void()> covered) {
    xcb_connection_t* connection = Connection(window);
    if (!connection || !window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) {
        return;
    }
    // The events Qt (6.4) asks for stay; the server keeps one mask per client.
    const xcb_window_t id = NativeId(window);
    const std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id),
                                        nullptr),
        std::free);
    if (!attributes) {
        return;
    }
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    TCoveringWatch::Instance().Watch(window, std::move(covered));
}

void ActivateWindow(QWidget* window) {
    xcb_connection_t* connection = Connection(window);
    const xcb_atom_t active =
        connection ? Atom(connection, "_NET_ACTIVE_WINDOW") : xcb_atom_t(XCB_ATOM_NONE);
    if (active == XCB_ATOM_NONE) {
        window->activateWindow();
        return;
    }
    // Qt (6.4) asks as an application, which a manager's focus stealing
    // prevention may refuse; the focus going back to where the person left
    // it is the person's own doing.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = NativeId(window);
    message.type = active;
    message.data.data32[0] = 2; // from a pager, on a person's behalf
    message.data.data32[1] = XCB_CURRENT_TIME;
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

std::optional<std::string> UnreachableDisplay(std::string_view platformOption,
                                              std::string_view displayOption,
                                              std::chrono::milliseconds patience) {
    const std::string platform = !platformOption.empty()
                                     ? std::string(platformOption)
                                     : qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    // Another platform reports its own failures. With none named, Qt may
    // choose Wayland where a Wayland display is set.
    if (!platform.empty() && !platform.starts_with("xcb")) {
        return std::nullopt;
    }
    if (platform.empty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        return std::nullopt;
    }
    const std::string display = !displayOption.empty()
                                    ? std::string(displayOption)
                                    : qEnvironmentVariable("DISPLAY").toStdString();
    if (display.empty()) {
        return display;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
            xcb_connect(display.c_str(), nullptr), xcb_disconnect);
        if (!xcb_connection_has_error(connection.get())) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return display;
        }
        // A server that is starting takes clients within moments; asking ten
        // times a second costs nothing meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
