// Starts a program and reports how long after its exec the first window of
// it was mapped on the display: watching the root's substructure, the first
// map of a window that is not override-redirect after the fork. Under a
// reparenting window manager that is the frame around the program's first
// window, the moment it shows.
//
// Usage: map_clock program [args...]
// Prints "<pid> <milliseconds>" (milliseconds -1 when nothing was mapped
// within 30 seconds), then stays as the program's parent until it ends and
// exits with its status.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double WaitForFirstMap(xcb_connection_t* c, double start) {
    const double deadline = start + 30000;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool mapped =
                (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            std::free(event);
            if (mapped) {
                return Now() - start;
            }
        }
        const double left = deadline - Now();
        if (left <= 0 || xcb_connection_has_error(c)) {
            return -1;
        }
        ::poll(&fd, 1, static_cast<int>(left));
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: map_clock program [args...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_clock: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that the selection is in force before the program starts.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        return 2;
    }

    const double start = Now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(xcb_get_file_descriptor(c));
        ::execvp(argv[1], argv + 1);
        std::perror("map_clock: exec");
        ::_exit(127);
    }
    const double elapsed = WaitForFirstMap(c, start);
    xcb_disconnect(c);
    std::printf("%d %.1f\n", static_cast<int>(child), elapsed);
    std::fflush(stdout);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
