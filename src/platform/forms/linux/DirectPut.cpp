// SPDX-License-Identifier: MIT
#include "forms/DirectPut.h"

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {
// What was found out once about a native window: whether a put of Qt's
// backing-store pixels shows them unchanged there, and at which depth.
struct TTarget {
    xcb_connection_t* Connection = nullptr;
    xcb_window_t Window = 0;
    bool Usable = false;
    std::uint8_t Depth = 0;
};

// A few windows at most: the strip and the windows it had before Qt made its
// native window anew (a change of the form style does).
std::vector<TTarget> Targets;
// One graphics context per connection and depth serves every window of it.
struct TContext {
    xcb_connection_t* Connection;
    std::uint8_t Depth;
    xcb_gcontext_t Id;
};
std::vector<TContext> Contexts;

int HoldDepth = 0;
xcb_connection_t* Unsent = nullptr;

template <class T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

// The connection of Qt's xcb platform, or nothing: Qt's offscreen platform
// also answers to the X11 interface (Qt 6.4), without a connection. Looked up
// once per application, as the lookup goes through the platform plugin's
// interfaces by name.
xcb_connection_t* ConnectionOf(QWidget* window) {
    static const QGuiApplication* lookedUpFor = nullptr;
    static xcb_connection_t* connection = nullptr;
    if (lookedUpFor != qGuiApp) {
        lookedUpFor = qGuiApp;
        auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        connection = x11 ? x11->connection() : nullptr;
        if (qGuiApp) {
            QObject::connect(qGuiApp, &QObject::destroyed, [] {
                lookedUpFor = nullptr;
                connection = nullptr;
                Targets.clear();
                Contexts.clear();
            });
        }
    }
    if (!connection || !window->isVisible() || !window->windowHandle()) {
        return nullptr;
    }
    return connection;
}

const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth)) {
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
                 xcb_visualtype_next(&visual)) {
                if (visual.data->visual_id == id) {
                    return visual.data;
                }
            }
        }
    }
    return nullptr;
}

// Qt's backing-store image holds 32-bit pixels 0xAARRGGBB in the host's
// order. A window takes them as they are where its pixels are 32 bits wide in
// the same order with red, green and blue where Qt has them; elsewhere (a
// 16-bit screen, a BGR visual, a server of the other byte order) Qt converts
// them first, and so must its own flush.
TTarget Examine(xcb_connection_t* connection, xcb_window_t window) {
    TTarget target{connection, window, false, 0};
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, window);
    const xcb_get_window_attributes_cookie_t attributesCookie =
        xcb_get_window_attributes(connection, window);
    const TReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, geometryCookie, nullptr), &std::free);
    const TReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr), &std::free);
    if (!geometry || !attributes) {
        return target;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_visualtype_t* visual = FindVisual(setup, attributes->visual);
    const bool hostLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool sameOrder =
        (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == hostLittleEndian;
    bool wholeWords = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format)) {
        if (format.data->depth == geometry->depth) {
            wholeWords = format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
        }
    }
    target.Depth = geometry->depth;
    target.Usable = visual && sameOrder && wholeWords &&
                    (geometry->depth == 24 || geometry->depth == 32) &&
                    (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                     visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
                    visual->red_mask == 0xff0000u && visual->green_mask == 0xff00u &&
                    visual->blue_mask == 0xffu;
    return target;
}

const TTarget& TargetOf(xcb_connection_t* connection, xcb_window_t window) {
    const auto known = std::find_if(Targets.begin(), Targets.end(), [&](const TTarget& target) {
        return target.Connection == connection && target.Window == window;
    });
    if (known != Targets.end()) {
        return *known;
    }
    // Windows that were made anew are gone; their entries are only dropped
    // when the list grows, as an id is not used again while Qt holds it.
    if (Targets.size() >= 8) {
        Targets.erase(Targets.begin());
    }
    Targets.push_back(Examine(connection, window));
    return Targets.back();
}

xcb_gcontext_t ContextFor(xcb_connection_t* connection, const TTarget& target) {
    for (const TContext& context : Contexts) {
        if (context.Connection == connection && context.Depth == target.Depth) {
            return context.Id;
        }
    }
    // Pixels copied in never raise exposures, so none are asked for. The
    // context lives as long as the connection.
    const xcb_gcontext_t id = xcb_generate_id(connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, id, target.Window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    Contexts.push_back({connection, target.Depth, id});
    return id;
}
} // namespace

bool CanPutWindowPixels(QWidget* window) {
    xcb_connection_t* connection = ConnectionOf(window);
    if (!connection || xcb_connection_has_error(connection)) {
        return false;
    }
    return TargetOf(connection, static_cast<xcb_window_t>(window->windowHandle()->winId())).Usable;
}

void PutWindowPixels(QWidget* window, const QImage& image, const QRect& area) {
    xcb_connection_t* connection = ConnectionOf(window);
    if (!connection || image.depth() != 32) {
        return;
    }
    const QRect put = area & image.rect();
    if (put.isEmpty()) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    const TTarget& target = TargetOf(connection, id);
    if (!target.Usable) {
        return;
    }
    const xcb_gcontext_t context = ContextFor(connection, target);

    // The rows of the area, side by side; a request carries as many whole
    // rows as the server takes in one (its header is 24 bytes).
    const std::size_t rowBytes = static_cast<std::size_t>(put.width()) * 4;
    const std::size_t maxBytes = std::size_t{xcb_get_maximum_request_length(connection)} * 4 - 24;
    const int rowsPerPut = std::max(1, static_cast<int>(maxBytes / rowBytes));
    static std::vector<std::uint8_t> rows;
    for (int top = put.top(); top <= put.bottom(); top += rowsPerPut) {
        const int count = std::min(rowsPerPut, put.bottom() + 1 - top);
        const std::uint8_t* data = nullptr;
        if (put.width() == image.width() &&
            static_cast<std::size_t>(image.bytesPerLine()) == rowBytes) {
            data = image.constScanLine(top);
        } else {
            rows.resize(rowBytes * static_cast<std::size_t>(count));
            for (int y = 0; y < count; ++y) {
                std::copy_n(image.constScanLine(top + y) + std::size_t(put.left()) * 4, rowBytes,
                            rows.data() + rowBytes * static_cast<std::size_t>(y));
            }
            data = rows.data();
        }
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, context,
                      static_cast<std::uint16_t>(put.width()), static_cast<std::uint16_t>(count),
                      static_cast<std::int16_t>(put.left()), static_cast<std::int16_t>(top), 0,
                      target.Depth, static_cast<std::uint32_t>(rowBytes) * std::uint32_t(count),
                      data);
    }
    if (HoldDepth > 0) {
        Unsent = connection;
    } else {
        xcb_flush(connection);
    }
}

TPutHold::TPutHold() {
    ++HoldDepth;
}

TPutHold::~TPutHold() {
    // Every hold sends what waits when it ends, not only the outermost: a
    // handler that shows a modal box runs the loop inside its hold, and the
    // refreshes inside that loop must reach the screen at once.
    --HoldDepth;
    if (Unsent) {
        xcb_flush(std::exchange(Unsent, nullptr));
    }
}
