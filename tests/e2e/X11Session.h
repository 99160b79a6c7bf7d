#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

// A virtual X server with a real window manager (Xvfb and openbox), private to
// one test program, and the tools a person's hands would be: xdotool for the
// mouse and keyboard, xprop and xwininfo for what the window manager sees,
// import for screenshots, xclip for the clipboard.
class X11Session {
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // Empty when the session is up; otherwise why it could not start.
    QString Error() const { return FError; }
    QString Display() const { return FDisplay; }

    // Runs a tool on this display and returns what it printed; empty on failure.
    QString Tool(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;
    QImage Screenshot() const;

    // The rectangle of a window on the screen, as the X server has it.
    QRect WindowRect(const QString& windowId) const;
    // The same with the frame the window manager draws around it.
    QRect FrameRect(const QString& windowId) const;
    // Whether the window exists and is mapped.
    bool WindowShown(const QString& windowId) const;
    // The window that has the focus, as the window manager says.
    QString ActiveWindow() const;
    // The atoms of _NET_WM_STATE, e.g. "_NET_WM_STATE_ABOVE".
    QStringList NetWmState(const QString& windowId) const;
    QString Property(const QString& windowId, const QString& name) const;
    // The clipboard's text; empty when nobody offers one.
    QString ClipboardText() const;
    // The window's title (WM_NAME) as it is, letter case included.
    QString WindowName(const QString& windowId) const;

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
    bool RequestClose(const QStringList& windowIds) const;

private:
    bool StartOn(int displayNumber);
    void Stop();

    QString FError;
    QString FDisplay;
    std::unique_ptr<QProcess> FServer;
    std::unique_ptr<QProcess> FWindowManager;
};
