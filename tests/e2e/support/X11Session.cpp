// SPDX-License-Identifier: MIT
#include "X11Session.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {
// Starts from the test program's own environment and points it at the given display. A Wayland
// display or Qt platform set for the test program must not pass on, or a tool or window manager
// could talk to another session than this one.
QProcessEnvironment ToolEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

// Polls every 50 ms. The condition is tried before the deadline is looked at, so it runs at least
// once even with a timeout of 0. The deadline does not interrupt a running check: a slow tool call
// inside it can make the wait longer than timeoutMs.
bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!ready()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Unlike a plain sleep, this runs the event loop, so QProcess can notice an exit and
        // deliver output while a test waits.
        QTest::qWait(50);
    }
    return true;
}
} // namespace

// Ends with either a running server and window manager or a reason in FError. A missing tool is
// reported before any process starts.
X11Session::X11Session() {
    for (const char* tool :
         {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "xclip"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            FError = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool);
            return;
        }
    }
    // Several test programs run at once: each tries free display numbers of
    // its own until a server and a window manager of its own are up.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The upper bound is exclusive, so the numbers run from 100 to 999. Success clears the
        // error that an earlier attempt left; after eight failures the last attempt's error stays.
        if (StartOn(QRandomGenerator::global()->bounded(100, 1000))) {
            FError.clear();
            return;
        }
        // A failed attempt can leave a server running without its manager, so both are ended
        // before another number is tried.
        Stop();
    }
}

// Brings up the server first and the window manager second, since the manager needs a display that
// answers. On failure it sets FError and leaves whatever it started for Stop to end.
bool X11Session::StartOn(int number) {
    // An X server keeps this lock file for its display number. The check only saves a useless
    // start: another program can still take the number right after it, so the server's state is
    // checked again below.
    if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
        FError = QStringLiteral("display :%1 is taken").arg(number);
        return false;
    }
    // Must be set before the first Tool call, which takes its DISPLAY from here.
    FDisplay = QStringLiteral(":%1").arg(number);
    FServer = std::make_unique<QProcess>();
    FServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The fixed screen size and 96 dpi keep window positions and text sizes independent of the
    // machine's own display.
    FServer->start("Xvfb",
                   {FDisplay, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-dpi", "96"});
    const bool serverUp = WaitUntil(
        [&] {
            // An early exit ends the wait too, so a server that dies at once does not cost the
            // full 30 seconds.
            return FServer->state() == QProcess::NotRunning ||
                   !Tool("xdpyinfo", {}, 5000).isEmpty();
        },
        30000);
    // The wait also succeeds when the server has exited, so only the state tells a server that
    // answers from one that is gone.
    if (!serverUp || FServer->state() != QProcess::Running) {
        FError = QStringLiteral("Xvfb did not start on %1").arg(FDisplay);
        return false;
    }
    FWindowManager = std::make_unique<QProcess>();
    FWindowManager->setProcessEnvironment(ToolEnvironment(FDisplay));
    FWindowManager->start("openbox", {});
    const bool managerUp = WaitUntil(
        [&] {
            // A window manager that follows EWMH puts this property on the root window once it is
            // in charge. Until then xprop prints a line without "window id", and the wait goes on.
            return FWindowManager->state() == QProcess::NotRunning ||
                   Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        },
        30000);
    if (!managerUp || FWindowManager->state() != QProcess::Running) {
        FError = QStringLiteral("openbox did not start on %1: %2")
                     .arg(FDisplay, QString::fromUtf8(FWindowManager->readAllStandardError()));
        return false;
    }
    return true;
}

// Ends the manager before the server it is connected to. Each process gets 3 seconds to end by
// itself and is then killed. Null pointers and finished processes are passed over, so this works
// after a partial start and when called twice.
void X11Session::Stop() {
    for (auto* process : {FWindowManager.get(), FServer.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
    FWindowManager.reset();
    FServer.reset();
}

X11Session::~X11Session() {
    Stop();
}

// Blocks until the tool ends or the timeout passes. A tool that succeeds but prints nothing also
// gives an empty string, so callers cannot tell that from a failure.
QString X11Session::Tool(const QString& program, const QStringList& arguments,
                         int timeoutMs) const {
    QProcess tool;
    tool.setProcessEnvironment(ToolEnvironment(FDisplay));
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        // After a timeout the tool is still running and has to be ended before its QProcess goes
        // out of scope; for one that has already finished, these two calls do nothing.
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// import writes the PNG to its standard output, so no temporary file is needed. If it fails there
// is no data to decode and the result is a null image. The conversion gives each picture the same
// pixel format for comparing.
QImage X11Session::Screenshot() const {
    QProcess tool;
    tool.setProcessEnvironment(ToolEnvironment(FDisplay));
    tool.start("import", {"-window", "root", "png:-"});
    tool.waitForFinished(20000);
    QImage shot =
        QImage::fromData(tool.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    // Pixels as the server has them; the file's colour-space tag is no part of them.
    shot.setColorSpace(QColorSpace());
    return shot;
}

// Reads the numbers out of xwininfo's text. A field that is not found counts as 0, so a window
// that does not exist gives an empty rectangle at 0,0.
QRect X11Session::WindowRect(const QString& windowId) const {
    const QString info = Tool("xwininfo", {"-id", windowId});
    auto field = [&](const QString& name) {
        // The match is case-sensitive, which keeps "Width" from matching the "Border width" line.
        // The optional minus sign is for windows partly off the screen's left or top.
        const QRegularExpression re(QRegularExpression::escape(name) + R"(:\s*(-?\d+))");
        return re.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

// The property lists left, right, top and bottom in that order. With extents 1, 1, 20, 5, a window
// of 210 by 18 at 100,100 gets a frame of 212 by 43 at 99,80.
QRect X11Session::FrameRect(const QString& windowId) const {
    const QRect rect = WindowRect(windowId);
    const QString line = Property(windowId, "_NET_FRAME_EXTENTS");
    const QStringList extents = line.mid(line.indexOf('=') + 1).split(',', Qt::SkipEmptyParts);
    // Without the property xprop's line has no equals sign, and the window's own rectangle stands
    // for the frame.
    if (!line.contains('=') || extents.size() != 4) {
        return rect;
    }
    const int left = extents[0].trimmed().toInt();
    const int right = extents[1].trimmed().toInt();
    const int top = extents[2].trimmed().toInt();
    const int bottom = extents[3].trimmed().toInt();
    return rect.adjusted(-left, -top, right, bottom);
}

bool X11Session::WindowShown(const QString& windowId) const {
    return Tool("xwininfo", {"-id", windowId}).contains("Map State: IsViewable");
}

// xdotool prints ids in decimal, as it does for FindWindow and FindWindowOfPid, so the strings can
// be compared directly.
QString X11Session::ActiveWindow() const {
    return Tool("xdotool", {"getactivewindow"}).trimmed();
}

// Not trimmed, unlike the other readers: blanks and line ends belong to the copied text.
QString X11Session::ClipboardText() const {
    return Tool("xclip", {"-o", "-selection", "clipboard"});
}

// Returns xprop's whole output, name and type included, such as "_NET_WM_STATE(ATOM) =
// _NET_WM_STATE_ABOVE". Callers cut out the value after the equals sign, whose absence means that
// there is no value.
QString X11Session::Property(const QString& windowId, const QString& name) const {
    return Tool("xprop", {"-id", windowId, name}).trimmed();
}

QStringList X11Session::NetWmState(const QString& windowId) const {
    const QString line = Property(windowId, "_NET_WM_STATE");
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
        return {};
    }
    QStringList atoms = line.mid(eq + 1).split(',', Qt::SkipEmptyParts);
    for (QString& atom : atoms) {
        atom = atom.trimmed();
    }
    return atoms;
}

QString X11Session::FindWindow(const QString& name, int timeoutMs) const {
    QString id;
    WaitUntil(
        [&] {
            // xdotool matches without regard to case ("lumetta" is the strip,
            // "Lumetta" an error box) and takes POSIX patterns, in which an
            // escaped blank matches nothing; so the pattern lets any character
            // stand for a sign, and each candidate's name is checked.
            QString pattern = name;
            // A name such as "A: b" becomes the pattern "^A..b$". That may match too much, which
            // the exact comparison below sorts out.
            for (QChar& c : pattern) {
                if (!c.isLetterOrNumber()) {
                    c = QLatin1Char('.');
                }
            }
            const QStringList candidates =
                Tool("xdotool", {"search", "--onlyvisible", "--name", "^" + pattern + "$"})
                    .split('\n', Qt::SkipEmptyParts);
            id.clear();
            for (const QString& candidate : candidates) {
                if (WindowName(candidate) == name) {
                    id = candidate;
                    break;
                }
            }
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
}

// Takes what stands between the opening quote and the final one. An empty title and a missing
// property both give an empty string.
QString X11Session::WindowName(const QString& windowId) const {
    // WM_NAME(UTF8_STRING) = "name"
    const QString line = Property(windowId, "WM_NAME");
    const qsizetype quote = line.indexOf(QLatin1String(" = \""));
    if (quote < 0 || !line.endsWith('"')) {
        return {};
    }
    return line.mid(quote + 4).chopped(1);
}

QStringList X11Session::VisibleWindowsOfPid(qint64 pid) const {
    return Tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

// Talks to the server over one connection of its own instead of starting a tool for each window,
// so the requests leave together. True means that the server has taken them, not that a window has
// closed.
bool X11Session::RequestClose(const QStringList& windowIds) const {
    const QByteArray display = FDisplay.toLocal8Bit();
    // xcb hands out a connection object even when connecting failed, and that one must be released
    // too; the deleter does so on every return.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(display.constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    const char name[] = "_NET_CLOSE_WINDOW";
    // The length leaves out the terminating zero byte, which is no part of an atom's name. The
    // reply is allocated with malloc, hence std::free.
    std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> atom(
        xcb_intern_atom_reply(connection.get(),
                              xcb_intern_atom(connection.get(), 0, sizeof name - 1, name), nullptr),
        std::free);
    if (!atom) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    for (const QString& id : windowIds) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        // Base 0 accepts both xdotool's decimal ids and the hexadecimal ones with 0x that other X
        // tools print.
        message.window = id.toUInt(nullptr, 0);
        message.type = atom->atom;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // from a pager: a person's request
        // The message names the window but goes to the root, where the window manager listens with
        // these event masks. It is only queued here; waiting for the reply below also flushes it.
        xcb_send_event(connection.get(), 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    // A round trip before the connection goes: the server may drop requests
    // still unread when a client hangs up right after sending them.
    std::unique_ptr<xcb_get_input_focus_reply_t, void (*)(void*)> done(
        xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr),
        std::free);
    return done != nullptr;
}

// Takes the first visible window that xdotool lists for the process, or an empty string if none
// appears in time. With several windows open, the order is xdotool's.
QString X11Session::FindWindowOfPid(qint64 pid, int timeoutMs) const {
    QString id;
    WaitUntil(
        [&] {
            id = Tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
                     .split('\n', Qt::SkipEmptyParts)
                     .value(0);
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
}

LumettaProcess::LumettaProcess(const X11Session& session, const QString& home)
    : FSession(session), FHome(home) {}

// Kills without asking, so that the program does not outlive the test. A test that needs an
// orderly exit calls Terminate and WaitForExit before this.
LumettaProcess::~LumettaProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

// Tries the kind of mount that Launch relies on and returns the reason when it fails, or an empty
// string. Binding the file onto itself changes no content, and the mount goes away with the
// probe's private namespace.
QString LumettaProcess::MountNamespaceProblem() {
    QProcess probe;
    probe.start("unshare", {"-m", "--propagation", "private", "sh", "-c",
                            "mount --bind /proc/stat /proc/stat"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        return QStringLiteral("cannot bind-mount over /proc in a private mount namespace "
                              "here (needs root or user namespaces): ") +
               QString::fromUtf8(probe.readAllStandardError()).trimmed();
    }
    return {};
}

bool LumettaProcess::Launch(const QString& procFixture) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", FSession.Display());
    env.insert("HOME", FHome);
    env.insert("LANG", "C.UTF-8");
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Settings then fall under HOME, where HivePath looks for them.
    env.remove("XDG_CONFIG_HOME");
    env.remove("WAYLAND_DISPLAY");
    // A scale factor would change the window's size in pixels, and FindStripAgain knows the strip
    // by exactly 210 by 18.
    env.remove("QT_SCALE_FACTOR");
    // Applied last, so a test can override any value above or put back a removed one.
    for (const QString& name : FExtraEnvironment.keys()) {
        env.insert(name, FExtraEnvironment.value(name));
    }
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.setWorkingDirectory(FHome);
    // Output arrives in FOutput only while events are processed or a QProcess wait is running.
    QObject::connect(&FProcess, &QProcess::readyRead,
                     [this] { FOutput += QString::fromUtf8(FProcess.readAll()); });
    // The script takes the fixture folder as $1 and the binary as $2; after the shift, "$@" holds
    // the read-only folders. Each folder is first bound onto itself, because only a mount point
    // can be remounted read-only. A failed mount exits before the program runs, so it never sees
    // the real files by mistake.
    if (procFixture.isEmpty() && FReadOnlyFolders.isEmpty()) {
        FProcess.start(FBinary, FArguments);
    } else {
        // The same process becomes lumetta, so its pid finds its window.
        FProcess.start("unshare",
                       QStringList{"-m", "--propagation", "private", "sh", "-c",
                                   R"(p="$1"; b="$2"; shift 2; )"
                                   R"(if [ -n "$p" ]; then )"
                                   R"(mount --bind "$p/stat" /proc/stat && )"
                                   R"(mount --bind "$p/meminfo" /proc/meminfo || exit 1; )"
                                   R"(fi; )"
                                   R"(for d in "$@"; do mount --bind "$d" "$d" && )"
                                   R"(mount -o remount,bind,ro "$d" || exit 1; done; )"
                                   R"(exec "$b")",
                                   "sh", procFixture, FBinary} +
                           FReadOnlyFolders);
    }
    // With mounts, this only says that unshare started. A mount that fails shows later, as an
    // early exit and a window that Start does not find.
    return FProcess.waitForStarted(10000);
}

bool LumettaProcess::Start(const QString& procFixture) {
    if (!Launch(procFixture)) {
        return false;
    }
    FWindowId = FSession.FindWindowOfPid(FProcess.processId());
    return !FWindowId.isEmpty();
}

// Tells the strip from the process's other windows by its size. FWindowId changes only when a
// match is found.
bool LumettaProcess::FindStripAgain() {
    const QStringList ids = FSession
                                .Tool("xdotool", {"search", "--onlyvisible", "--pid",
                                                  QString::number(FProcess.processId())})
                                .split('\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        if (FSession.WindowRect(id).size() == QSize(210, 18)) {
            FWindowId = id;
            return true;
        }
    }
    return false;
}

QString LumettaProcess::HivePath() const {
    return FHome + "/.config/lumetta/user.reg";
}

QString LumettaProcess::Output() const {
    return FOutput;
}

// A crash counts as an exit too; only the process's end is checked, not its exit code.
bool LumettaProcess::WaitForExit(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (FProcess.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

void LumettaProcess::Terminate() {
    FProcess.terminate();
}

// Runs the command with the program's view of the mounts, such as its fixture files and read-only
// folders. The program must still be running, as its pid names the namespace to enter.
bool LumettaProcess::RunInMountNamespace(const QStringList& command) const {
    QProcess tool;
    tool.start("nsenter",
               QStringList{"--target", QString::number(FProcess.processId()), "--mount", "--"} +
                   command);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

bool LumettaProcess::WaitForStrip(int timeoutMs) {
    return WaitUntil([this] { return FindStripAgain(); }, timeoutMs);
}

QString LumettaProcess::MenuWindow(int timeoutMs) const {
    QString menu;
    WaitUntil(
        [&] {
            for (const QString& id : FSession.VisibleWindowsOfPid(FProcess.processId())) {
                // A window of its own that the window manager leaves alone, and
                // not the hint that hovering shows.
                if (id != FWindowId &&
                    FSession.Tool("xwininfo", {"-id", id})
                        .contains(QLatin1String("Override Redirect State: yes")) &&
                    !FSession.Property(id, "_NET_WM_WINDOW_TYPE").contains("TOOLTIP")) {
                    // The search goes on after a match, so the last matching window in xdotool's
                    // order is the one returned.
                    menu = id;
                }
            }
            return !menu.isEmpty();
        },
        timeoutMs);
    return menu;
}

// Right-clicks 10 pixels from the right edge at half the strip's height: for a strip at 300,200
// that is 500,209. A click that fails shows only as an empty result after MenuWindow's timeout.
QString LumettaProcess::OpenMenu() {
    // The right end of the strip is plain background, away from the labels'
    // hints.
    const QPoint at = Rect().topLeft() + QPoint(200, 9);
    FSession.Tool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
    FSession.Tool("xdotool", {"click", "3"});
    return MenuWindow();
}

bool LumettaProcess::ClickMenuItem(int index, int itemCount) {
    const QString menu = OpenMenu();
    if (menu.isEmpty()) {
        return false;
    }
    const QRect rect = FSession.WindowRect(menu);
    // Aims at the middle of a row, taking all rows as equally high, so itemCount must cover each
    // row and not be 0. In a menu 100 high with 4 items, index 1 gives 100 * 3 / 8 = 37, inside
    // the row from 25 to 50. Multiplying first keeps the rounding small.
    const QPoint at(rect.left() + rect.width() / 2,
                    rect.top() + rect.height() * (2 * index + 1) / (2 * itemCount));
    FSession.Tool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
    FSession.Tool("xdotool", {"click", "1"});
    return true;
}

// Works by keyboard: index 0 presses Down once, index 2 three times, then Return. The index thus
// counts the stops of the Down key, while ClickMenuItem's counts rows. True means that the menu
// opened, not that the item took effect.
bool LumettaProcess::ChooseMenuItem(int index) {
    if (OpenMenu().isEmpty()) {
        return false;
    }
    QStringList keys{"key", "--delay", "50"};
    for (int i = 0; i <= index; ++i) {
        keys << "Down";
    }
    keys << "Return";
    FSession.Tool("xdotool", keys);
    return true;
}
