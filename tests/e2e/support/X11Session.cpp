#include "X11Session.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {
QProcessEnvironment ToolEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!ready()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}
} // namespace

X11Session::X11Session() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import"}) {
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
            id = Tool("xdotool", {"search", "--onlyvisible", "--name",
                                  "^" + QRegularExpression::escape(name) + "$"})
                     .split('\n', Qt::SkipEmptyParts)
                     .value(0);
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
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

LumettaProcess::LumettaProcess(const X11Session& session, const QString& home)
    : FSession(session), FHome(home) {}

LumettaProcess::~LumettaProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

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

bool LumettaProcess::Start(const QString& procFixture) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", FSession.Display());
    env.insert("HOME", FHome);
    env.insert("LANG", "C.UTF-8");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XDG_CONFIG_HOME");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_SCALE_FACTOR");
    for (const QString& name : FExtraEnvironment.keys()) {
        env.insert(name, FExtraEnvironment.value(name));
    }
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.setWorkingDirectory(FHome);
    QObject::connect(&FProcess, &QProcess::readyRead,
                     [this] { FOutput += QString::fromUtf8(FProcess.readAll()); });
    if (procFixture.isEmpty()) {
        FProcess.start(LUMETTA_BINARY, {});
    } else {
        // The same process becomes lumetta, so its pid finds its window.
        FProcess.start("unshare", {"-m", "--propagation", "private", "sh", "-c",
                                   R"(mount --bind "$1/stat" /proc/stat && )"
                                   R"(mount --bind "$1/meminfo" /proc/meminfo && exec "$2")",
                                   "sh", procFixture, LUMETTA_BINARY});
    }
    if (!FProcess.waitForStarted(10000)) {
        return false;
    }
    FWindowId = FSession.FindWindowOfPid(FProcess.processId());
    return !FWindowId.isEmpty();
}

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

QString LumettaProcess::Output() const {
    return FOutput;
}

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
