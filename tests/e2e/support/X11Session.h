// SPDX-License-Identifier: MIT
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

// The real lumetta binary on an X11Session, with a HOME of its own and,
// optionally, in a private mount namespace: captured /proc/stat and
// /proc/meminfo bind-mounted over the real ones, and folders made read-only.
class LumettaProcess {
public:
    LumettaProcess(const X11Session& session, const QString& home);
    ~LumettaProcess();

    // An environment variable for the next Start, e.g. Qt's scale factor.
    void SetEnvironment(const QString& name, const QString& value) {
        FExtraEnvironment.insert(name, value);
    }
    // Another build of the program for the next Start, such as an installed
    // one, and the arguments it gets; the built binary without any by default.
    // Arguments reach only a start outside a mount namespace (no procFixture,
    // no read-only folders).
    void SetBinary(const QString& path, const QStringList& arguments = {}) {
        FBinary = path;
        FArguments = arguments;
    }
    // Folders the next Start shows the program read-only, even to root: each
    // is bound over itself read-only in the program's mount namespace.
    void SetReadOnlyFolders(const QStringList& folders) { FReadOnlyFolders = folders; }
    // procFixture: a folder with stat and meminfo, or empty for the real /proc.
    // Waits for the program's first window, normally the strip.
    bool Start(const QString& procFixture = QString());
    // Starts the program without waiting for any window: for starts that
    // show a box first, or never show the strip.
    bool Launch(const QString& procFixture = QString());
    // Whether fixture files can be mounted here; otherwise why not.
    static QString MountNamespaceProblem();
    // Runs a command in the program's mount namespace, e.g. umount to give a
    // read-only folder back; false when it fails.
    bool RunInMountNamespace(const QStringList& command) const;

    QString WindowId() const { return FWindowId; }
    QString Home() const { return FHome; }
    // The user's hive under this HOME.
    QString HivePath() const;
    // Finds the strip again after its window was made anew; false when none.
    bool FindStripAgain();
    // Waits until the strip is on the screen and takes it as the window.
    bool WaitForStrip(int timeoutMs = 10000);
    // The process's visible popup menu, once it is there; empty after the timeout.
    QString MenuWindow(int timeoutMs = 5000) const;
    // Opens the strip's menu with a right click and chooses the item at
    // index with the keyboard, as a person would; false when no menu opened.
    bool ChooseMenuItem(int index);
    // The same with a left click on the item, of the menu's itemCount. The
    // keyboard's way lets the Return key's release reach whatever window the
    // item opens.
    bool ClickMenuItem(int index, int itemCount);
    QRect Rect() const { return FSession.WindowRect(FWindowId); }
    QProcess& Process() { return FProcess; }
    QString Output() const;

    // Waits for the process to end; false on timeout.
    bool WaitForExit(int timeoutMs = 10000);
    void Terminate();

private:
    // Right-clicks the strip; the menu's window, or empty when none opened.
    QString OpenMenu();

    const X11Session& FSession;
    QString FHome;
    QProcess FProcess;
    QString FWindowId;
    QString FOutput;
    QProcessEnvironment FExtraEnvironment;
    QStringList FReadOnlyFolders;
    QString FBinary = QStringLiteral(LUMETTA_BINARY);
    QStringList FArguments;
};
