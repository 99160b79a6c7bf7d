// SPDX-License-Identifier: MIT
// The leanest strip this machine can run, as the floor that the running-cost
// benchmark compares the monitor against: one thread, one X connection, a
// timerfd, the two /proc files kept open and read with pread, and per refresh
// two put-images of the two figures' areas. No toolkit, no shared memory.
//
// With "idle" the timer fires and the strip does nothing else: what waking
// once per refresh costs a program that holds no more than this.
//
// Usage: reference_strip [interval-ms] [idle]

#include <xcb/xcb.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace {
// The strip is 210 pixels wide, and pixels is laid out with that as its row length. Drawing and
// sending both compute an index as y * StripWidth + x, so a change here moves both together.
constexpr int StripWidth = 210;
constexpr int StripHeight = 18;
constexpr int GlyphWidth = 9;

struct Figure {
    int left;
    int cells;
};
// The areas that change on a refresh: columns 30 to 56 for the processor percentage, whose three
// cells have room for 100, and columns 104 to 157 for free memory. left + cells * GlyphWidth must
// stay within StripWidth, because DrawFigure does not clip.
constexpr std::array<Figure, 2> Figures{{{30, 3}, {104, 6}}};

// The first number after key in text, or 0.
std::uint64_t NumberAfter(std::string_view text, std::string_view key, int skip = 0) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) {
        return 0;
    }
    std::size_t i = at + key.size();
    std::uint64_t value = 0;
    // Each pass starts value again, so only the last number read is returned: with "cpu  10 20 30
    // 40" and skip 3 that is 40. At a line's end neither inner loop moves past the newline, so a
    // field the line does not have gives 0.
    for (int n = 0; n <= skip; ++n) {
        value = 0;
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(text[i++] - '0');
        }
    }
    return value;
}

// Reading from offset 0 gives the file's current contents from the top without a seek or a reopen.
// The view points into buffer and holds only until the next read into it; an error or an empty
// read gives an empty view, from which NumberAfter returns 0.
std::string_view ReadAt(int fd, std::vector<char>& buffer) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), 0);
    return n > 0 ? std::string_view(buffer.data(), static_cast<std::size_t>(n))
                 : std::string_view();
}

// Draws a number right-aligned into the figure's cells: each digit a bar
// whose height follows its value, so that changes show as changed pixels.
void DrawFigure(std::vector<std::uint32_t>& pixels, const Figure& figure, std::uint64_t value) {
    // Digits are taken from the right: 42 in three cells puts 2 in the last, 4 in the middle and 0
    // in the first. Digits beyond the cells are dropped, so 1234 would show as 234.
    for (int cell = figure.cells - 1; cell >= 0; --cell) {
        const int digit = static_cast<int>(value % 10);
        value /= 10;
        for (int y = 0; y < StripHeight; ++y) {
            for (int x = 0; x < GlyphWidth; ++x) {
                // Digit 0 still lights rows 16 and 17, and 9 lights rows 7 to 17. Columns 0, 1 and
                // 8 of a cell stay blue and keep neighbouring bars apart.
                const bool lit = x > 1 && x < GlyphWidth - 1 && y >= 16 - digit;
                pixels[static_cast<std::size_t>(y * StripWidth + figure.left + cell * GlyphWidth +
                                                x)] = lit ? 0xffffffu : 0x0000ffu;
            }
        }
    }
}

void Put(xcb_connection_t* c, xcb_window_t window, xcb_gcontext_t gc, std::uint8_t depth,
         const std::vector<std::uint32_t>& pixels, int left, int width) {
    // The image request takes its rows packed at the image's own width, so the area is first
    // copied out of the wider strip. At four bytes a pixel the rows need no padding. The request
    // is only queued here; the caller flushes.
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(width * StripHeight));
    for (int y = 0; y < StripHeight; ++y) {
        std::memcpy(&rows[static_cast<std::size_t>(y * width)],
                    &pixels[static_cast<std::size_t>(y * StripWidth + left)],
                    static_cast<std::size_t>(width) * 4);
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<std::uint16_t>(width),
                  StripHeight, static_cast<std::int16_t>(left), 0, 0, depth,
                  static_cast<std::uint32_t>(rows.size() * 4),
                  reinterpret_cast<const std::uint8_t*>(rows.data()));
}
} // namespace

int main(int argc, char** argv) {
    const long interval = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const bool idle = argc > 2 && std::string_view(argv[2]) == "idle";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "reference_strip: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The pixels are written as 32-bit 0xRRGGBB values and sent with the root's depth, which a
    // screen of another depth would not take in that form.
    if (screen->root_depth != 24) {
        std::fprintf(stderr, "reference_strip: needs a 24-bit screen\n");
        return 1;
    }
    const xcb_window_t window = xcb_generate_id(c);
    // The values must stand in the order of their mask bits: the background pixel before the event
    // mask.
    const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 320, 320, StripWidth,
                      StripHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const std::string_view title = "reference strip";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);
    // xcb keeps requests in its own buffer, so without this the window might not appear until a
    // later flush.
    xcb_flush(c);

    const int stat = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
    const int meminfo = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(16384);
    std::vector<std::uint32_t> pixels(StripWidth * StripHeight, 0x0000ffu);

    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec period{};
    // An interval of 1500 becomes 1 second and 500,000,000 nanoseconds, as tv_nsec must stay below
    // one second.
    period.it_interval.tv_sec = interval / 1000;
    period.it_interval.tv_nsec = (interval % 1000) * 1000000;
    // A zero it_value would leave the timer disarmed, so the first expiry is set one whole
    // interval from now.
    period.it_value = period.it_interval;
    ::timerfd_settime(timer, 0, &period, nullptr);

    // Starting from zero, the first refresh shows the average load since boot; later ones show the
    // load since the refresh before.
    std::uint64_t lastBusy = 0;
    std::uint64_t lastTotal = 0;
    std::array<pollfd, 2> fds{{{xcb_get_file_descriptor(c), POLLIN, 0}, {timer, POLLIN, 0}}};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            return 1;
        }
        // Emptied completely on each wake, because xcb may already have read several events into
        // its queue, and poll on the socket would not report those again.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_EXPOSE) {
                Put(c, window, gc, screen->root_depth, pixels, 0, StripWidth);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c)) {
            return 0;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t expirations = 0;
            // The read takes the expiry count and makes the descriptor unreadable again. It is
            // needed with "idle" too, or poll would return at once forever.
            if (::read(timer, &expirations, sizeof expirations) < 0 || idle) {
                continue;
            }
            const std::string_view cpu = ReadAt(stat, buffer);
            std::uint64_t total = 0;
            // Adds the first eight counters of the line for all processors; the key's trailing
            // space keeps it from matching "cpu0". The guest counters after them are already
            // contained in the user ones and would count twice.
            for (int field = 0; field < 8; ++field) {
                total += NumberAfter(cpu, "cpu ", field);
            }
            const std::uint64_t idle = NumberAfter(cpu, "cpu ", 3) + NumberAfter(cpu, "cpu ", 4);
            const std::uint64_t busy = total - idle;
            // If busy went from 100 to 150 while total went from 1000 to 1200, this gives 100 * 50
            // / 200 = 25. The test avoids a division by zero when the counters have not moved.
            const std::uint64_t percent =
                total > lastTotal ? 100 * (busy - lastBusy) / (total - lastTotal) : 0;
            lastBusy = busy;
            lastTotal = total;
            // This reuses the buffer behind cpu, so everything needed from that view has to be
            // computed before.
            const std::uint64_t freeKb = NumberAfter(ReadAt(meminfo, buffer), "MemFree:");
            DrawFigure(pixels, Figures[0], percent);
            // Shown in units of 4 kB, cut to six digits: 4567892 kB becomes 1141973 and appears as
            // 141973.
            DrawFigure(pixels, Figures[1], freeKb / 4);
            for (const Figure& figure : Figures) {
                Put(c, window, gc, screen->root_depth, pixels, figure.left,
                    figure.cells * GlyphWidth);
            }
            xcb_flush(c);
        }
    }
}
