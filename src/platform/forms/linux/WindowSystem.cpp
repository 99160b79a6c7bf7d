// SPDX-License-Identifier: MIT
#include "forms/WindowSystem.h"

#include "forms/ScreenPlacement.h"
#include "forms/linux/Ewmh.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {
// The screen to whose root the requests to the window manager go: Qt's
// windows are on the display's first screen.
constexpr int ManagedScreen = 0;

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
// The frame the window manager says it draws around the window, in the
// server's pixels; nothing while it has not said, or where it never does.
std::optional<QMargins> FrameExtents(xcb_connection_t* connection, xcb_window_t id) {
    xcb_ewmh_connection_t* ewmh = Ewmh(connection);
    xcb_ewmh_get_extents_reply_t extents{};
    if (!ewmh || !xcb_ewmh_get_frame_extents_reply(ewmh, xcb_ewmh_get_frame_extents(ewmh, id),
                                                   &extents, nullptr)) {
        return std::nullopt;
    }
    return QMargins(static_cast<int>(extents.left), static_cast<int>(extents.top),
                    static_cast<int>(extents.right), static_cast<int>(extents.bottom));
}

// The atoms of the window's _NET_WM_STATE as it is now.
std::vector<xcb_atom_t> StateAtoms(xcb_ewmh_connection_t* ewmh, xcb_window_t id) {
    xcb_ewmh_get_atoms_reply_t state{};
    if (!xcb_ewmh_get_wm_state_reply(ewmh, xcb_ewmh_get_wm_state(ewmh, id), &state, nullptr)) {
        return {};
    }
    std::vector<xcb_atom_t> atoms(state.atoms, state.atoms + state.atoms_len);
    xcb_ewmh_get_atoms_reply_wipe(&state);
    return atoms;
}

template <class T> using TServerReply = std::unique_ptr<T, decltype(&std::free)>;

// The child of the root that holds the window: the window manager's frame
// where it reparents the window, else the window itself.
std::optional<xcb_window_t> TopLevelAncestor(xcb_connection_t* connection, xcb_window_t id) {
    xcb_window_t top = id;
    for (;;) {
        const TServerReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr), &std::free);
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            return top;
        }
        top = tree->parent;
    }
}

// The window's outer rectangle on the screen, in the server's pixels, and
// the frame around it: the rectangle whose top-left corner a move of the
// window places (a request for a window of north-west gravity places its
// frame's corner). Where the window manager says how wide its frame is,
// that frame around the window; otherwise the window's top-level ancestor
// with its border, which is the frame of a manager that reparents without
// saying so, or the window itself with the border that a manager such as
// bspwm gives it.
struct TNativeFrame {
    QRect Outer;
    QMargins Frame;
};
std::optional<TNativeFrame> NativeFrame(xcb_connection_t* connection, xcb_window_t id) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const TServerReply<xcb_get_geometry_reply_t> client(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    const TServerReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr),
        &std::free);
    if (!client || !origin) {
        return std::nullopt;
    }
    const QRect inner(origin->dst_x, origin->dst_y, client->width, client->height);
    if (const std::optional<QMargins> extents = FrameExtents(connection, id)) {
        return TNativeFrame{inner.marginsAdded(*extents), *extents};
    }
    const std::optional<xcb_window_t> top = TopLevelAncestor(connection, id);
    if (!top) {
        return std::nullopt;
    }
    const TServerReply<xcb_get_geometry_reply_t> frame(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *top), nullptr),
        &std::free);
    if (!frame) {
        return std::nullopt;
    }
    const int border = frame->border_width;
    const QRect outer(frame->x, frame->y, frame->width + 2 * border, frame->height + 2 * border);
    return TNativeFrame{outer,
                        QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                 outer.right() - inner.right(), outer.bottom() - inner.bottom())};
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
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        return;
    }
    // Many users of Wayland desktops set QT_QPA_PLATFORM to Wayland for all
    // their Qt programs; the strip would then be an ordinary window that the
    // compositor places and sizes. Where XWayland is there, it goes through
    // it all the same. Qt's -platform option, given to this program alone,
    // still decides over this.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("wayland") ||
        (platform.isEmpty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    }
}

bool WindowPlacesAreKnown() {
    // A Wayland client is never told where its windows are (Qt 6.4 says 0, 0).
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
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
    xcb_ewmh_connection_t* ewmh = Ewmh(connection);
    if (!ewmh) {
        return;
    }
    const xcb_window_t id = NativeId(window);
    std::vector<xcb_atom_t> atoms = StateAtoms(ewmh, id);
    std::vector<xcb_atom_t> missing;
    for (const xcb_atom_t atom :
         {ewmh->_NET_WM_STATE_SKIP_TASKBAR, ewmh->_NET_WM_STATE_SKIP_PAGER}) {
        if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) {
            missing.push_back(atom);
        }
    }
    if (missing.empty()) {
        // Any request about the state has some window managers write the
        // whole state anew from what they keep of it, and fluxbox (1.3.5)
        // keeps no skip-pager state: asked again, it would drop it.
        return;
    }

    // Whether the window is mapped as the server has it: a form is visible
    // to Qt before its window is mapped.
    const TServerReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id),
                                        nullptr),
        &std::free);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    if (!mapped || window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) {
        // Before the window is mapped its state is the client's own: the
        // window manager reads it when it takes the window, whether or not it
        // activates it, and Qt (6.4) adds its own states to what it finds. A
        // window that no manager takes keeps its own state throughout, and no
        // taskbar lists it anyway; Qt rewrites the state when it maps it.
        atoms.insert(atoms.end(), missing.begin(), missing.end());
        xcb_ewmh_set_wm_state(ewmh, id, static_cast<uint32_t>(atoms.size()), atoms.data());
        xcb_flush(connection);
        return;
    }

    // A mapped window's state belongs to the window manager: ask it for what
    // the window lacks, and for nothing else.
    xcb_ewmh_request_change_wm_state(ewmh, ManagedScreen, id, XCB_EWMH_WM_STATE_ADD, missing[0],
                                     missing.size() > 1 ? missing[1] : xcb_atom_t(XCB_ATOM_NONE),
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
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
    const std::optional<xcb_window_t> top = TopLevelAncestor(connection, id);
    if (!top) {
        return std::nullopt;
    }
    const xcb_window_t outer = *top;
    const Geometry frame = outer == id ? Geometry(nullptr, std::free) : geometry(outer);
    const xcb_get_geometry_reply_t* shown = frame ? frame.get() : own.get();
    const qreal ratio = window->devicePixelRatioF();
    // On a screen of a fractional scale Qt (6.4) scales the window's corners,
    // not its size: one pixel off is the size asked for.
    auto sized = [&](const xcb_get_geometry_reply_t& geometry) {
        return std::abs(geometry.width - asked.width() * ratio) < 1.5 &&
               std::abs(geometry.height - asked.height() * ratio) < 1.5;
    };
    // A border of the X server's own (bspwm draws its border so), a frame
    // bigger than the window (a title, a border) or of another place, or a
    // size of the manager's choosing.
    if (own->border_width != 0 || shown->border_width != 0 || !sized(*own) ||
        own->width != shown->width || own->height != shown->height ||
        !FrameExtents(connection, id).value_or(QMargins()).isNull()) {
        return false;
    }
    if (frame && (own->x != 0 || own->y != 0)) {
        return false;
    }
    // On a screen of a fractional scale a place comes back from the
    // server's pixels rounded: one pixel off is the place asked for.
    const std::optional<QPoint> shownAt = ServerFramePosition(window);
    return shownAt && std::abs(shownAt->x() - asked.x()) <= 1 &&
           std::abs(shownAt->y() - asked.y()) <= 1;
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
    xcb_ewmh_connection_t* ewmh = connection ? Ewmh(connection) : nullptr;
    if (!ewmh) {
        window->activateWindow();
        return;
    }
    // Qt (6.4) asks as an application, which a manager's focus stealing
    // prevention may refuse; the focus going back to where the person left
    // it is the person's own doing, so the request comes as a pager's.
    xcb_ewmh_request_change_active_window(ewmh, ManagedScreen, NativeId(window),
                                          XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                          XCB_WINDOW_NONE);
    xcb_flush(connection);
}

std::optional<QRect> ServerFrameRect(QWidget* window) {
    xcb_connection_t* connection = Connection(window);
    const std::optional<TNativeFrame> frame =
        connection ? NativeFrame(connection, NativeId(window)) : std::nullopt;
    if (!frame) {
        return std::nullopt;
    }
    return frame->Outer;
}

bool ResizeOnServer(QWidget* window, QSize size) {
    xcb_connection_t* connection = Connection(window);
    if (!connection) {
        return false;
    }
    const uint32_t values[] = {static_cast<uint32_t>(size.width()),
                               static_cast<uint32_t>(size.height())};
    xcb_configure_window(connection, NativeId(window),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(connection);
    return true;
}

std::optional<QPoint> ServerFramePosition(QWidget* window) {
    const std::optional<QRect> outer = ServerFrameRect(window);
    if (!outer) {
        return std::nullopt;
    }
    return FromNativePixels(*outer, ScreenScales());
}

void TellToolkitServerPlace(QWidget* window) {
    xcb_connection_t* connection = Connection(window);
    if (!connection) {
        return;
    }
    const xcb_window_t id = NativeId(window);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, id);
    const xcb_translate_coordinates_cookie_t originCookie =
        xcb_translate_coordinates(connection, id, screen->root, 0, 0);
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, geometryCookie, nullptr), std::free);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(connection, originCookie, nullptr), std::free);
    if (!geometry || !origin) {
        return;
    }
    // What a window manager sends when it moves a framed window (ICCCM
    // 4.1.5): the place on the root, which Qt takes as it is. Qt's own event
    // queue carries it, so a move that comes later still wins. With no event
    // mask it goes to the window's creator alone, this program, and not to
    // the window manager, which also listens to the window's changes.
    xcb_configure_notify_event_t event{};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = id;
    event.window = id;
    event.above_sibling = XCB_NONE;
    event.x = origin->dst_x;
    event.y = origin->dst_y;
    event.width = geometry->width;
    event.height = geometry->height;
    event.border_width = geometry->border_width;
    xcb_send_event(connection, 0, id, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

std::optional<QMargins> ServerFrameMargins(QWidget* window) {
    xcb_connection_t* connection = Connection(window);
    const std::optional<TNativeFrame> frame =
        connection ? NativeFrame(connection, NativeId(window)) : std::nullopt;
    if (!frame) {
        return std::nullopt;
    }
    const QMargins margins = frame->Frame;
    const qreal ratio = window->devicePixelRatioF();
    return QMargins(qRound(margins.left() / ratio), qRound(margins.top() / ratio),
                    qRound(margins.right() / ratio), qRound(margins.bottom() / ratio));
}

std::optional<std::string> WaitForDisplay(std::string_view platformOption,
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

std::optional<QPoint> ServerPointerPosition(QWidget* window) {
    xcb_connection_t* connection = Connection(window);
    if (!connection) {
        return std::nullopt;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const TServerReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr),
        &std::free);
    if (!pointer || !pointer->same_screen) {
        return std::nullopt;
    }
    return QPoint(pointer->root_x, pointer->root_y);
}
