#include "X11Session.h"

#include "support/WaitUntil.h"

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
QProcessEnvironment ToolEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    return env;
}
} // namespace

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
        if (StartOn(QRandomGenerator::global()->bounded(100, 1000))) {
            FError.clear();
            return;
        }
        Stop();
    }
}

bool X11Session::StartOn(int number) {
    if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
        FError = QStringLiteral("display :%1 is taken").arg(number);
        return false;
    }
    FDisplay = QStringLiteral(":%1").arg(number);
    FServer = std::make_unique<QProcess>();
    FServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FServer->start("Xvfb",
                   {FDisplay, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-dpi", "96"});
    const bool serverUp = WaitUntil(
        [&] {
            return FServer->state() == QProcess::NotRunning ||
                   !Tool("xdpyinfo", {}, 5000).isEmpty();
        },
        30000);
    if (!serverUp || FServer->state() != QProcess::Running) {
        FError = QStringLiteral("Xvfb did not start on %1").arg(FDisplay);
        return false;
    }
    FWindowManager = std::make_unique<QProcess>();
    FWindowManager->setProcessEnvironment(ToolEnvironment(FDisplay));
    FWindowManager->start("openbox", {});
    const bool managerUp = WaitUntil(
        [&] {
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

QString X11Session::Tool(const QString& program, const QStringList& arguments,
                         int timeoutMs) const {
    QProcess tool;
    tool.setProcessEnvironment(ToolEnvironment(FDisplay));
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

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

QRect X11Session::WindowRect(const QString& windowId) const {
    const QString info = Tool("xwininfo", {"-id", windowId});
    auto field = [&](const QString& name) {
        const QRegularExpression re(QRegularExpression::escape(name) + R"(:\s*(-?\d+))");
        return re.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

QRect X11Session::FrameRect(const QString& windowId) const {
    const QRect rect = WindowRect(windowId);
    const QString line = Property(windowId, "_NET_FRAME_EXTENTS");
    const QStringList extents = line.mid(line.indexOf('=') + 1).split(',', Qt::SkipEmptyParts);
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

QString X11Session::ActiveWindow() const {
    return Tool("xdotool", {"getactivewindow"}).trimmed();
}

QString X11Session::ClipboardText() const {
    return Tool("xclip", {"-o", "-selection", "clipboard"});
}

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

bool X11Session::RequestClose(const QStringList& windowIds) const {
    const QByteArray display = FDisplay.toLocal8Bit();
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(display.constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    const char name[] = "_NET_CLOSE_WINDOW";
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
        message.window = id.toUInt(nullptr, 0);
        message.type = atom->atom;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // from a pager: a person's request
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

void X11Session::ParkPointer() const {
    Tool("xdotool", {"mousemove", "1000", "750"});
}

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
