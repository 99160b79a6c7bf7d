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
// import for screenshots.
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

    // The outer rectangle of a window on the screen, as the X server has it.
    QRect WindowRect(const QString& windowId) const;
    // The atoms of _NET_WM_STATE, e.g. "_NET_WM_STATE_ABOVE".
    QStringList NetWmState(const QString& windowId) const;
    QString Property(const QString& windowId, const QString& name) const;

    // The visible window whose name is exactly this, or empty after the timeout.
    QString FindWindow(const QString& name, int timeoutMs = 10000) const;
    QString FindWindowOfPid(qint64 pid, int timeoutMs = 10000) const;

private:
    bool StartOn(int displayNumber);
    void Stop();

    QString FError;
    QString FDisplay;
    std::unique_ptr<QProcess> FServer;
    std::unique_ptr<QProcess> FWindowManager;
};

// The real lumetta binary on an X11Session, with a HOME of its own and,
// optionally, captured /proc/stat and /proc/meminfo bind-mounted over the real
// ones in a private mount namespace.
class LumettaProcess {
public:
    LumettaProcess(const X11Session& session, const QString& home);
    ~LumettaProcess();

    // An environment variable for the next Start, e.g. Qt's scale factor.
    void SetEnvironment(const QString& name, const QString& value) {
        FExtraEnvironment.insert(name, value);
    }
    // procFixture: a folder with stat and meminfo, or empty for the real /proc.
    bool Start(const QString& procFixture = QString());
    // Whether fixture files can be mounted here; otherwise why not.
    static QString MountNamespaceProblem();

    QString WindowId() const { return FWindowId; }
    // Finds the strip again after its window was made anew; false when none.
    bool FindStripAgain();
    QRect Rect() const { return FSession.WindowRect(FWindowId); }
    QProcess& Process() { return FProcess; }
    QString Output() const;

    // Waits for the process to end; false on timeout.
    bool WaitForExit(int timeoutMs = 10000);
    void Terminate();

private:
    const X11Session& FSession;
    QString FHome;
    QProcess FProcess;
    QString FWindowId;
    QString FOutput;
    QProcessEnvironment FExtraEnvironment;
};
