// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A virtual desktop private to one test program: Xvfb with a real window
// manager (openbox unless another is named: xfwm4, metacity, icewm, kwin_x11,
// mutter, i3, herbstluftwm, bspwm, fluxbox), or a Wayland session with
// XWayland, whose compositor's own window manager handles X clients
// ("weston": Weston's headless backend; "mutter-wayland": GNOME's mutter,
// headless with a virtual monitor; "kwin_wayland": KDE's KWin on a virtual
// framebuffer; "sway": sway's headless backend, run as the user nobody). The tools a person's
// hands would be: xdotool for the mouse and keyboard, xprop and xwininfo for
// what the window manager sees, import for screenshots, xclip for the
// clipboard.
class X11Session {
public:
    // A fixed screen is Xvfb's; a resizable one is Xorg's with the dummy
    // video driver (X window managers only), whose sizes xrandr switches
    // between as a person's display settings do: Xvfb (21.1) cannot change
    // its size through RandR. Two monitors are one Xvfb screen of 2560 by
    // 800 that xrandr splits into two monitors of 1280 by 800 side by side,
    // as two monitors on one graphics card are.
    enum class TScreen { Fixed, Resizable, TwoMonitors };
    // displayNumber: the X display to start on, for a program started before
    // its server; 0 for any free one.
    explicit X11Session(const QString& desktop = QStringLiteral("openbox"),
                        TScreen screen = TScreen::Fixed, int displayNumber = 0);
    // A display number that no server uses now.
    static int FreeDisplayNumber();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // Empty when the session is up; otherwise why it could not start.
    QString Error() const { return FError; }
    QString Display() const { return FDisplay; }
    QString Desktop() const { return FDesktop; }
    // Whether the X server is XWayland under a Wayland compositor.
    bool IsWayland() const { return WaylandCompositors().contains(FDesktop); }
    // Whether input sent through XTEST (xdotool) reaches the programs. It does
    // on every X server here but Weston's XWayland, which has no input
    // devices on the headless backend and aborts on XTEST input (22.1).
    static bool TakesSyntheticInput(const QString& desktop) {
        return desktop != QLatin1String("weston");
    }
    bool TakesSyntheticInput() const { return TakesSyntheticInput(FDesktop); }
    // Whether the desktop's window manager shows a borderless window other
    // than it asks: i3 makes every window it takes at least 75 by 50 pixels,
    // herbstluftwm frames it with a title, bspwm draws its border around it
    // and places it by the border's corner, sway floats it as a box of 210 by
    // 50 in the middle of the screen, Weston places it itself. There the
    // strip goes without the manager, as menus do.
    static bool OverrulesBorderlessWindows(const QString& desktop) {
        return QStringList{"i3", "herbstluftwm", "bspwm", "sway", "weston"}.contains(desktop);
    }
    // The X window managers this harness can start, openbox first.
    static QStringList WindowManagers();
    // The Wayland sessions with XWayland this harness can start, Weston first.
    static QStringList WaylandCompositors();
    // What a program started on this desktop finds in its environment:
    // DISPLAY (and XAUTHORITY where the server wants it), and on a Wayland
    // session WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
    QProcessEnvironment Environment() const;

    // Runs a tool on this display and returns what it printed; empty on failure.
    QString Tool(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;
    // The screen, or what of a window is on the screen.
    QImage Screenshot(const QString& windowId = QStringLiteral("root")) const;
    // Whether the session shows X windows stacked as the X server has them.
    // sway (1.7) draws X windows outside its care over all others, whatever
    // their stacking in XWayland.
    bool StacksAsTheXServer() const { return FDesktop != QLatin1String("sway"); }
    // Whether ScreenAsShown can take the picture a person sees: an X server
    // draws it itself, sway gives it through its screen capture; mutter's and
    // KWin's XWayland hold no picture of the screen in its root window.
    bool ShowsTheScreen() const { return !IsWayland() || !StacksAsTheXServer(); }
    // The whole screen as the session shows it: the compositor's own picture
    // (grim, through sway's screen capture) where its stacking is its own,
    // the X server's elsewhere.
    QImage ScreenAsShown() const;

    // The rectangle of a window on the screen, as the X server has it; "root"
    // is the whole screen.
    QRect WindowRect(const QString& windowId) const;
    // The same with the frame the window manager draws around it.
    QRect FrameRect(const QString& windowId) const;
    // The rectangle whose corner a move of the window places: the frame the
    // window manager names (FrameRect), or else the window's top-level
    // ancestor with its border, a frame that the manager does not name.
    QRect OuterRect(const QString& windowId) const;
    // Whether the window exists and is mapped.
    bool WindowShown(const QString& windowId) const;
    // Whether the window goes without the window manager (override-redirect),
    // as menus do.
    bool Unmanaged(const QString& windowId) const;
    // Whether the first window is in front of the second, as the X server
    // stacks them with their frames.
    bool StackedAbove(const QString& windowId, const QString& belowId) const;
    // The window that has the focus, as the window manager says.
    QString ActiveWindow() const;
    // The atoms of _NET_WM_STATE, e.g. "_NET_WM_STATE_ABOVE".
    QStringList NetWmState(const QString& windowId) const;
    QString Property(const QString& windowId, const QString& name) const;
    // The clipboard's text; empty when nobody offers one.
    QString ClipboardText() const;
    // The window's title (_NET_WM_NAME, else WM_NAME) as it is, letter case
    // included.
    QString WindowName(const QString& windowId) const;

    // Switches a resizable screen to one of its sizes, 1024x768 (the size
    // it starts with), 800x600 or 640x480; true once the server has the new
    // size.
    bool ResizeScreen(const QSize& size) const;

    // Sets the X resources that programs read at their start (xrdb), such
    // as "Xft.dpi: 192"; empty takes them all away. False when xrdb failed.
    bool SetResources(const QString& resources) const;

    // Moves the pointer away from where the program's windows come up, so
    // that no hint window covers them in a screenshot.
    void ParkPointer() const;

    // The visible window whose name is exactly this, or empty after the timeout.
    QString FindWindow(const QString& name, int timeoutMs = 10000) const;
    QString FindWindowOfPid(qint64 pid, int timeoutMs = 10000) const;
    // Every visible window of a process, in no particular order.
    QStringList VisibleWindowsOfPid(qint64 pid) const;

    // Asks the window manager to close these windows, as its close button
    // would, with all the requests sent at once so that the programs get them
    // at the same moment. False when the server could not be reached.
    // TCloseRoute::Direct sends each window the request that any manager
    // sends (WM_DELETE_WINDOW) straight away: it is then in the program's
    // queue before any input the test makes after this call.
    enum class TCloseRoute { Manager, Direct };
    bool RequestClose(const QStringList& windowIds, TCloseRoute route = TCloseRoute::Manager) const;

private:
    bool StartOn(int displayNumber);
    // Starts the X server on the display: Xvfb, or Xorg with the dummy driver.
    bool StartServer();
    // A HOME of the window manager's own, with the settings a new user of
    // it has, for one that reads its settings from there; the environment
    // the manager starts with then names it.
    bool PrepareManagerHome(QProcessEnvironment& env);
    // sway, which refuses to run as root, as a user of its own.
    bool StartSway();
    bool StartWeston();
    // mutter or KWin as a Wayland compositor that starts XWayland itself and
    // runs a session command, which tells the harness the X display.
    bool StartWaylandSession();
    // A session bus of its own, as a desktop session has; false when none
    // could be started.
    bool StartBus();
    bool WaitForWindowManager(const QProcess& process, int timeoutMs);
    void Stop();

    QString FError;
    QString FDesktop;
    TScreen FScreen = TScreen::Fixed;
    // The dummy driver's configuration and the server's log.
    std::unique_ptr<QTemporaryDir> FServerDir;
    QString FDisplay;
    // The Wayland session's runtime folder and socket name.
    std::unique_ptr<QTemporaryDir> FRuntimeDir;
    QString FWaylandDisplay;
    // The X server's authority file, where it wants one.
    QString FXAuthority;
    // A HOME of the window manager's own, for one that reads its settings
    // from there.
    std::unique_ptr<QTemporaryDir> FManagerHome;
    QString FBusAddress;
    std::unique_ptr<QProcess> FServer;
    std::unique_ptr<QProcess> FWindowManager;
    // A session bus, for a window manager that needs one.
    std::unique_ptr<QProcess> FBus;
};
