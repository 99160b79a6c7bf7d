// SPDX-License-Identifier: MIT
// What the program asks of the X server, as the server would see it: the real
// program on openbox, reached through xtrace, a proxy that writes down every
// request and reply that passes. Over a remote X connection each request
// whose reply the program waits for costs the network's delay, so the
// window-manager atoms are asked for once, all together, and never again
// while the strip is toggled on top and dragged.

#include "EndToEndTest.h"
#include "support/Check.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/prctl.h>

#include <algorithm>
#include <csignal>

namespace {
// The atoms the program's own requests about its window name.
const QStringList WindowStateAtoms{"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                                   "_NET_WM_STATE_SKIP_PAGER", "_NET_FRAME_EXTENTS",
                                   "_NET_ACTIVE_WINDOW"};

// xtrace between the session's X server and the clients of a display of its
// own, writing what passes into a file.
class TProtocolTrace {
public:
    explicit TProtocolTrace(const X11Session& session)
        : FDisplay(QStringLiteral(":%1").arg(X11Session::FreeDisplayNumber())) {
        FProcess.setProcessEnvironment(session.Environment());
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // No credentials to copy: the test's X servers take any local client.
        FProcess.start("xtrace", {"--display", session.Display(), "--fakedisplay", FDisplay,
                                  "--nocopyauthentication", "--keeprunning", "--outfile",
                                  FFolder.filePath("trace")});
    }
    ~TProtocolTrace() {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    TProtocolTrace(const TProtocolTrace&) = delete;
    TProtocolTrace& operator=(const TProtocolTrace&) = delete;

    // Empty once the proxy takes clients; otherwise why it does not.
    QString Problem() {
        const QString socket = "/tmp/.X11-unix/X" + FDisplay.mid(1);
        WaitUntil([&] { return QFile::exists(socket) || FProcess.state() == QProcess::NotRunning; },
                  HangGuardMs());
        if (QFile::exists(socket)) {
            return {};
        }
        return QStringLiteral("xtrace does not run (scripts/setup installs it): ") +
               FProcess.errorString() + ' ' + QString::fromLocal8Bit(FProcess.readAll());
    }
    QString Display() const { return FDisplay; }

    // The atoms named by the InternAtom requests the clients sent so far, in
    // their order, each round trip a list of its own: a request sent while
    // none is waiting for its reply starts one, and those sent before the
    // replies to all of them are back belong to it. The proxy writes down
    // what it passes on as it goes, so replies may come between the
    // requests of one round trip.
    QList<QStringList> InternAtomRoundTrips() const {
        static const QRegularExpression request(
            QStringLiteral(R"(^\d+:<:([0-9a-f]+):.*Request\(16\): InternAtom .*name='([^']*)')"));
        static const QRegularExpression reply(
            QStringLiteral(R"(^\d+:>:([0-9a-f]+):\d+: Reply to InternAtom)"));
        QFile file(FFolder.filePath("trace"));
        QList<QStringList> trips;
        if (!file.open(QIODevice::ReadOnly)) {
            return trips;
        }
        QSet<QString> waiting;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (const QRegularExpressionMatch match = request.match(text); match.hasMatch()) {
                if (waiting.isEmpty()) {
                    trips.append(QStringList());
                }
                waiting.insert(match.captured(1));
                trips.last().append(match.captured(2));
            } else if (const QRegularExpressionMatch match = reply.match(text); match.hasMatch()) {
                waiting.remove(match.captured(1));
            }
        }
        return trips;
    }

private:
    QTemporaryDir FFolder;
    QString FDisplay;
    QProcess FProcess;
};

QStringList Flattened(const QList<QStringList>& trips) {
    QStringList all;
    for (const QStringList& trip : trips) {
        all += trip;
    }
    return all;
}

// Each round trip's atoms in brackets, one a line.
QStringList Joined(const QList<QStringList>& trips) {
    QStringList all;
    for (const QStringList& trip : trips) {
        all << QLatin1Char('[') + trip.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    return all;
}
} // namespace

class TestServerRequests : public EndToEndTest {
    Q_OBJECT

private slots:
    void initTestCase() { UseSession(); }
    void init() { NewHome(); }
    void cleanup() { DropProgram(); }
    void cleanupTestCase() { StopSessions(); }

    void windowManagerAtomsAreInternedOnceInOneBatch() {
        TProtocolTrace trace(*FSession);
        const QString problem = trace.Problem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        Program().SetEnvironment("DISPLAY", trace.Display());
        CHECKED(Start());
        DESKTOP_TRY_VERIFY(
            FSession->NetWmState(FLumetta->WindowId()).contains("_NET_WM_STATE_SKIP_TASKBAR"));

        // At the start, Qt asks for its own atoms, some of these among them,
        // and the program for the ones it needs: each in one round trip.
        const QList<QStringList> started = trace.InternAtomRoundTrips();
        const QString seen = Joined(started).join('\n');
        const QStringList startedAtoms = Flattened(started);
        for (const QString& atom : WindowStateAtoms) {
            QVERIFY2(startedAtoms.count(atom) <= 2,
                     qPrintable(atom + " asked for more than twice:\n" + seen));
        }
        const auto last = std::find_if(started.rbegin(), started.rend(), [](const QStringList& t) {
            return std::any_of(WindowStateAtoms.begin(), WindowStateAtoms.end(),
                               [&t](const QString& atom) { return t.contains(atom); });
        });
        QVERIFY2(last != started.rend() &&
                     std::all_of(WindowStateAtoms.begin(), WindowStateAtoms.end(),
                                 [&last](const QString& atom) { return last->contains(atom); }),
                 qPrintable("the window's atoms are asked for apart:\n" + seen));

        // Off the top and back, each making the window anew and setting its
        // taskbar and pager state again, then a drag, which reads the frame
        // at its release: not one atom more.
        for (const bool onTop : {false, true}) {
            QVERIFY(FLumetta->ChooseMenuItem(TStripMenu::OnTop));
            DESKTOP_TRY_VERIFY(
                FLumetta->FindStripAgain() &&
                FSession->NetWmState(FLumetta->WindowId()).contains("_NET_WM_STATE_ABOVE") ==
                    onTop);
            DESKTOP_TRY_VERIFY(
                FSession->NetWmState(FLumetta->WindowId()).contains("_NET_WM_STATE_SKIP_TASKBAR"));
        }
        const QPoint start = FLumetta->Rect().topLeft() + QPoint(40, 9);
        MoveMouse(start);
        Xdotool({"mousedown", "1"});
        for (int step = 1; step <= 5; ++step) {
            MoveMouse(start + QPoint(20 * step, 12 * step));
        }
        Xdotool({"mouseup", "1"});
        DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), QPoint(320 + 100, 320 + 60));
        CHECKED(CloseThroughMenu());

        const QStringList later = Flattened(trace.InternAtomRoundTrips()).mid(startedAtoms.size());
        QVERIFY2(later.isEmpty(), qPrintable("asked for after the start: " + later.join(", ")));
    }
};

QTEST_MAIN(TestServerRequests)
#include "tst_serverrequests.moc"
