// SPDX-License-Identifier: MIT
// What a blind user hears of the real binary, through Orca itself on an
// accessibility bus, on a real X server with openbox, in Japanese and in
// English: the figures pointed at with the mouse (Orca's mouse review) with
// their names and units; the strip taking the focus, at every activation
// with all its figures, and "where am I" there; nothing said of a change
// unasked then; Tab to each figure, a change of the focused figure, and none
// of the other; "where am I" on a figure; the menu's commands and check
// state; the options dialog by keyboard: the interval's label at every
// opening, Tab, Escape, Enter on a focused button and Enter from elsewhere.
// A figure that has had no reading yet is said so, never with the digits it
// was designed with, also while the sampling is stopped. A focused figure
// speaks its changes at most once per ten seconds, and nothing at all once
// the focus has gone to another program's window.
// Orca's own words ("frame", "statusbar", "checked") are English: it runs in
// English. It says the figures of a status bar without a role.

#include "AccessibilityBus.h"
#include "LumettaProcess.h"
#include "OrcaScreenReader.h"
#include "support/Check.h"
#include "support/Files.h"
#include "support/ProcFiles.h"
#include "support/SettingsFile.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// What a user of each language hears of the program's texts.
struct TSpoken {
    QString Usage;     // the processor figure at 25 %
    QString Free;      // the memory figure at 1,048,576 pages
    QString FreeNext;  // the memory figure at 1,049,600 pages
    QString UsageNext; // the processor figure at 50 %
    QString Options;
    QString OnTop;
    QString Interval;
    QString Apply;
    QString UsageUnread; // the processor figure before its first reading
    QString FreeUnread;  // the memory figure before its first reading
    QString FreeName;    // the memory figure's name, whatever it shows
};
const TSpoken Japanese{"CPU使用率 25 %",
                       "空き物理メモリー 1,048,576 ページ",
                       "空き物理メモリー 1,049,600 ページ",
                       "CPU使用率 50 %",
                       "オプション",
                       "常に表示する",
                       "監視周期",
                       "変更",
                       "CPU使用率 読み取り前",
                       "空き物理メモリー 読み取り前",
                       "空き物理メモリー"};
const TSpoken English{"CPU usage 25 %",
                      "Free physical memory 1,048,576 pages",
                      "Free physical memory 1,049,600 pages",
                      "CPU usage 50 %",
                      "Options",
                      "Always on top",
                      "Interval",
                      "OK",
                      "CPU usage, no reading yet",
                      "Free physical memory, no reading yet",
                      "Free physical memory"};

} // namespace

Q_DECLARE_METATYPE(TSpoken)

namespace {
const QString DialogCaption = QStringLiteral("lumetta ver 2.0");

// 25 % busy since boot and 1,048,576 free pages of 4 KiB; then 100 more
// busy and 100 more idle ticks, 50 %, and 1,049,600 free pages.
const QByteArray NextBusy = "300 0 50 800 50 0 0 0 0 0";
constexpr qint64 NextFreeKb = 4198400;
// Then 100 more busy and 300 more idle ticks: 25 % again.
const QByteArray ThirdBusy = "400 0 50 1100 50 0 0 0 0 0";
// The digits the memory figure was designed with.
const QString DesignFigure = QStringLiteral("456789");
// How long a figure's changes are watched for what Orca says unasked: two of
// the ten seconds a focused figure waits between two of them.
constexpr qint64 WatchMs = 20000;

// An utterance that is exactly this text, with or without Orca's words
// after it ("label.", "push button.").
QRegularExpression Saying(const QString& text, const QString& after = QString()) {
    return QRegularExpression(QStringLiteral("^%1%2\\.?$")
                                  .arg(QRegularExpression::escape(text),
                                       after.isEmpty() ? QString() : QStringLiteral(" ") + after));
}
} // namespace

class TestOrca : public QObject {
    Q_OBJECT

    std::unique_ptr<X11Session> FSession;
    std::unique_ptr<AccessibilityBus> FBus;
    std::unique_ptr<OrcaScreenReader> FOrca;

    // Waits until Orca says pattern after mark and reports it; fails with
    // what it said instead.
    void Hear(const QRegularExpression& pattern, qsizetype mark) const {
        const QString heard = FOrca->Hear(pattern, mark);
        QVERIFY2(!heard.isEmpty(), qPrintable(QStringLiteral("Orca did not say /%1/; it said: %2")
                                                  .arg(pattern.pattern(), FOrca->SaidSince(mark))));
        qInfo("Orca said: %s", qPrintable(heard));
    }

    void Key(const QString& key) const { FSession->Tool("xdotool", {"key", key}); }

    // Fails when Orca said any of texts between two marks.
    void NotSaid(const QStringList& texts, qsizetype from, qsizetype to) const {
        for (const QString& said : FOrca->Said().mid(from, to - from)) {
            for (const QString& text : texts) {
                QVERIFY2(!said.contains(text),
                         qPrintable(QStringLiteral("Orca said \"%1\" unasked: %2")
                                        .arg(text, FOrca->SaidSince(from))));
            }
        }
    }

    // Waits until Orca says the strip's figures as one after mark: the status
    // bar, then each figure with its name, figure and unit, in their order.
    void HearFigures(const QString& usage, const QString& free, qsizetype mark) const {
        const QList<QRegularExpression> inTurn = {Saying("statusbar"), Saying(usage), Saying(free)};
        const auto heardInTurn = [&] {
            qsizetype next = 0;
            for (const QString& said : FOrca->Said().mid(mark)) {
                if (next < inTurn.size() && inTurn.at(next).match(said).hasMatch()) {
                    ++next;
                }
            }
            return next == inTurn.size();
        };
        QVERIFY2(WaitUntil(heardInTurn, Patience(20000)),
                 qPrintable(QStringLiteral("Orca did not say the status bar, \"%1\" and \"%2\" in "
                                           "turn; it said: %3")
                                .arg(usage, free, FOrca->SaidSince(mark))));
        qInfo("Orca said: %s", qPrintable(FOrca->SaidSince(mark)));
    }

    bool DialogShown() const {
        const QString dialog = FSession->FindWindow(DialogCaption, 0);
        return !dialog.isEmpty() && FSession->WindowShown(dialog);
    }

    // Waits until Orca says the interval edit's text after mark, alone or
    // as selected; fails when it reads the edit as any other number from
    // then on (keys typed before may still be echoed before it).
    void HearInterval(const QString& interval, qsizetype mark) const {
        static const QRegularExpression number(QStringLiteral("^(\\d+)( selected)?\\.?$"));
        const QRegularExpression shown(QStringLiteral("^%1( selected)?\\.?$").arg(interval));
        CHECKED(Hear(shown, mark));
        const QStringList said = FOrca->Said();
        qsizetype from = mark;
        while (from < said.size() && !shown.match(said.at(from)).hasMatch()) {
            ++from;
        }
        for (const QString& reading : said.mid(from)) {
            const QRegularExpressionMatch match = number.match(reading);
            QVERIFY2(!match.hasMatch() || match.captured(1) == interval,
                     qPrintable(QStringLiteral("Orca read the interval %1 as \"%2\": %3")
                                    .arg(interval, reading, FOrca->SaidSince(mark))));
        }
    }

    // Opens the strip's menu with the context-menu key, which opens it at
    // its first item, and goes down to the item at index, as a person does.
    void MenuDownTo(int index) const {
        Key("Menu");
        for (int i = 0; i < index; ++i) {
            Key("Down");
        }
    }

    // Activates the strip, opens the dialog from its menu and waits for the
    // interval's label; the interval then shown is the one expected.
    void ReopenWithInterval(const QRect& strip, const TSpoken& spoken,
                            const QString& interval) const {
        const qsizetype mark = FOrca->Mark();
        ClickStrip(strip);
        MenuDownTo(0);
        Key("Return");
        CHECKED(Hear(Saying(spoken.Interval, "text"), mark));
        CHECKED(HearInterval(interval, mark));
        const QJsonValue dialog =
            FindAccessible(FBus->Read({"tree", "lumetta"}), "frame", DialogCaption);
        QCOMPARE(
            FindAccessible(dialog, "text", spoken.Interval).toObject().value("text").toString(),
            interval);
    }

    // A start of lumetta with captured figures and a HOME of its own.
    struct TRun {
        explicit TRun(const X11Session& session) : Lumetta(session, Home.path()) {}
        QTemporaryDir Proc;
        QTemporaryDir Home;
        LumettaProcess Lumetta;
    };

    // Starts lumetta in lang with the stored interval, and waits until the
    // processor figure, read at start, is on the bus.
    void StartIn(TRun& run, const QString& lang, const TSpoken& spoken, quint32 interval) const {
        QVERIFY(ProcFiles::Write(run.Proc.path()));
        LumettaProcess& lumetta = run.Lumetta;
        lumetta.SetEnvironment("DBUS_SESSION_BUS_ADDRESS", FBus->Address());
        lumetta.SetEnvironment("LANG", lang);
        QVERIFY(QDir().mkpath(QFileInfo(lumetta.HivePath()).path()));
        QVERIFY(
            WriteFileBytes(lumetta.HivePath(), SettingsFile::TValues(SettingsFile::Defaults)
                                                   .Set("Interval", SettingsFile::Dword(interval))
                                                   .Text()));
        QVERIFY2(lumetta.Start(run.Proc.path()), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_VERIFY(
            !FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.Usage).isNull());
    }

    // Clicks the strip where it shows plain background, which gives it the
    // focus.
    void ClickStrip(const QRect& strip) const {
        FSession->Tool("xdotool", {"mousemove", QString::number(strip.x() + 200),
                                   QString::number(strip.y() + 9), "click", "1"});
    }

    // Changes the memory figure tick after tick for a while, each change
    // seen on the bus before the next; returns the utterances Orca said
    // meanwhile that name the figure.
    QStringList SaidWhileFigureChanges(const QString& proc, const TSpoken& spoken) const {
        const qsizetype mark = FOrca->Mark();
        QElapsedTimer watch;
        watch.start();
        bool next = true;
        while (watch.elapsed() < WatchMs) {
            if (!ProcFiles::WriteMeminfo(proc, next ? NextFreeKb : ProcFiles::FreeKb)) {
                return {QStringLiteral("cannot write the figures")};
            }
            const QString shown = next ? spoken.FreeNext : spoken.Free;
            if (!WaitUntil(
                    [&] {
                        return !FindAccessible(FBus->Read({"tree", "lumetta"}), "label", shown)
                                    .isNull();
                    },
                    Patience(20000))) {
                return {QStringLiteral("the figure never showed %1").arg(shown)};
            }
            next = !next;
        }
        QStringList named;
        for (const QString& said : FOrca->Said().mid(mark)) {
            if (said.contains(spoken.FreeName)) {
                named << said;
            }
        }
        qInfo("Orca said in %lld s: %s", WatchMs / 1000, qPrintable(FOrca->SaidSince(mark)));
        return named;
    }

    // Another program's window away from the strip, ended with this.
    struct TOtherWindow {
        QProcess Process;
        ~TOtherWindow() {
            Process.kill();
            Process.waitForFinished();
        }
    };

    // Starts another program's window and gives it the focus.
    void ActivateOtherWindow(TOtherWindow& window) const {
        QProcess& other = window.Process;
        other.setProcessEnvironment(FSession->Environment());
        other.start("xlogo", {"-geometry", "300x200+600+400"});
        QVERIFY(other.waitForStarted());
        // xlogo names no process on its window, only itself.
        QString otherId;
        DESKTOP_TRY_VERIFY(!(otherId = FSession->FindWindow("xlogo")).isEmpty());
        FSession->Tool("xdotool", {"windowactivate", otherId});
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), otherId);
    }

private slots:
    void initTestCase() {
        const QString problem = LumettaProcess::MountNamespaceProblem();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        FSession = std::make_unique<X11Session>();
        if (!FSession->Error().isEmpty()) {
            QSKIP(qPrintable(FSession->Error()));
        }
        FBus = std::make_unique<AccessibilityBus>(*FSession);
        if (!FBus->Error().isEmpty()) {
            QSKIP(qPrintable(FBus->Error()));
        }
        FOrca = std::make_unique<OrcaScreenReader>(*FBus);
        if (!FOrca->Error().isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("Orca cannot run here: %1").arg(FOrca->Error())));
        }
    }

    void cleanupTestCase() {
        FOrca.reset();
        FBus.reset();
        FSession.reset();
    }

    void whatABlindUserHears_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<TSpoken>("spoken");
        QTest::newRow("Japanese") << "ja_JP.UTF-8" << Japanese;
        QTest::newRow("English") << "en_US.UTF-8" << English;
    }
    void whatABlindUserHears() {
        QFETCH(QString, lang);
        QFETCH(TSpoken, spoken);
        QTemporaryDir proc;
        QVERIFY(ProcFiles::Write(proc.path()));
        QTemporaryDir home;
        LumettaProcess lumetta(*FSession, home.path());
        lumetta.SetEnvironment("DBUS_SESSION_BUS_ADDRESS", FBus->Address());
        lumetta.SetEnvironment("LANG", lang);
        QVERIFY2(lumetta.Start(proc.path()), qPrintable(lumetta.Seen()));
        const QRect strip = lumetta.Rect();
        QCOMPARE(strip, QRect(320, 320, 210, 18));
        // The memory figure shows its first reading at the first tick, and
        // the figures are on the bus where the X server shows them: only then
        // can Orca find what the pointer is over.
        DESKTOP_TRY_VERIFY(
            !FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.Free).isNull());
        DESKTOP_TRY_COMPARE(FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.Usage)
                                .toObject()
                                .value("extents")
                                .toArray()
                                .at(0)
                                .toInt(),
                            strip.x() + 30);

        // Pointed at, each figure is said with its name, figure and unit.
        qsizetype mark = FOrca->Mark();
        FSession->Tool("xdotool", {"mousemove", QString::number(strip.x() + 34),
                                   QString::number(strip.y() + 9)});
        CHECKED(Hear(Saying(spoken.Usage), mark));
        mark = FOrca->Mark();
        FSession->Tool("xdotool", {"mousemove", QString::number(strip.x() + 110),
                                   QString::number(strip.y() + 9)});
        CHECKED(Hear(Saying(spoken.Free), mark));

        // A click on the strip gives it the focus: its figures as one, each
        // with its name, figure and unit. Orca says "lumetta frame" first
        // unless it took in the click before the window's activation: its
        // own click handling then makes the window the active one silently.
        mark = FOrca->Mark();
        ClickStrip(strip);
        CHECKED(HearFigures(spoken.Usage, spoken.Free, mark));
        // Orca's "where am I" (the keypad's Enter) says them again.
        mark = FOrca->Mark();
        Key("KP_Enter");
        CHECKED(HearFigures(spoken.Usage, spoken.Free, mark));

        // Both figures change at the next tick. While the figures as one have
        // the focus nothing is said unasked; "where am I" says them as they
        // are now.
        mark = FOrca->Mark();
        QVERIFY(ProcFiles::Write(proc.path(), NextBusy, NextFreeKb));
        DESKTOP_TRY_VERIFY(
            !FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.FreeNext).isNull() &&
            !FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.UsageNext).isNull());
        qsizetype asked = FOrca->Mark();
        Key("KP_Enter");
        CHECKED(HearFigures(spoken.UsageNext, spoken.FreeNext, asked));
        CHECKED(NotSaid({spoken.UsageNext, spoken.FreeNext}, mark, asked));

        // Tab goes to each figure. Both figures change at the next tick: the
        // one with the focus is said, the other not.
        mark = FOrca->Mark();
        Key("Tab");
        CHECKED(Hear(Saying(spoken.UsageNext), mark));
        mark = FOrca->Mark();
        QVERIFY(ProcFiles::Write(proc.path(), ThirdBusy, ProcFiles::FreeKb));
        CHECKED(Hear(
            QRegularExpression(QStringLiteral("^%1").arg(QRegularExpression::escape(spoken.Usage))),
            mark));
        const qsizetype changed = FOrca->Mark();
        Key("Tab");
        CHECKED(Hear(Saying(spoken.Free), changed));
        CHECKED(NotSaid({spoken.Free}, mark, changed));
        // "Where am I" on a figure says that figure as it is now.
        mark = FOrca->Mark();
        Key("KP_Enter");
        CHECKED(Hear(Saying(spoken.Free), mark));
        // Tab comes back to the figures as one, said as they are now.
        mark = FOrca->Mark();
        Key("Tab");
        CHECKED(HearFigures(spoken.Usage, spoken.Free, mark));
        // Left on a figure, the strip starts at all its figures again when it
        // gets the focus back (below, once the dialog has closed).
        mark = FOrca->Mark();
        Key("Tab");
        CHECKED(Hear(Saying(spoken.Usage), mark));

        // The menu by keyboard: the context-menu key opens it at its first
        // item, said at once; then the check state.
        mark = FOrca->Mark();
        Key("Menu");
        CHECKED(Hear(Saying(spoken.Options), mark));
        mark = FOrca->Mark();
        Key("Down");
        CHECKED(Hear(Saying(spoken.OnTop, "checked"), mark));

        // The options dialog: the focus on the interval, said with its label.
        mark = FOrca->Mark();
        Key("Up");
        Key("Return");
        CHECKED(Hear(Saying(DialogCaption, "frame"), mark));
        CHECKED(Hear(Saying(spoken.Interval, "text"), mark));
        CHECKED(HearInterval("1000", mark));
        mark = FOrca->Mark();
        Key("Tab");
        CHECKED(Hear(Saying(spoken.Apply, "push button"), mark));
        // Left, the edit lets its selection go without a word.
        QVERIFY2(!FOrca->SaidSince(mark).contains("unselected", Qt::CaseInsensitive),
                 qPrintable(FOrca->SaidSince(mark)));
        // Back to the interval: its text, selected, said as it shows.
        mark = FOrca->Mark();
        Key("shift+Tab");
        CHECKED(Hear(Saying(spoken.Interval, "text"), mark));
        CHECKED(HearInterval("1000", mark));

        // Escape closes it as Cancel does. A click gives the strip the focus
        // again, and it says all its figures, though one of them had the
        // focus when it was left. The next opening starts at the interval.
        Key("Escape");
        DESKTOP_TRY_VERIFY(!DialogShown());
        mark = FOrca->Mark();
        ClickStrip(strip);
        CHECKED(HearFigures(spoken.Usage, spoken.Free, mark));
        // Shift+F10 opens the menu as the context-menu key does.
        mark = FOrca->Mark();
        Key("shift+F10");
        CHECKED(Hear(Saying(spoken.Options), mark));
        Key("Return");
        CHECKED(Hear(Saying(spoken.Interval, "text"), mark));

        // Enter on a focused button presses it: Cancel closes, and the
        // interval typed is not applied.
        Key("ctrl+a");
        FSession->Tool("xdotool", {"type", "3000"});
        Key("Tab");
        Key("Tab");
        Key("Return");
        DESKTOP_TRY_VERIFY(!DialogShown());
        CHECKED(ReopenWithInterval(strip, spoken, "1000"));

        // Enter from the check box applies the interval typed in.
        Key("ctrl+a");
        FSession->Tool("xdotool", {"type", "2000"});
        for (int i = 0; i < 4; ++i) {
            Key("Tab");
        }
        Key("Return");
        DESKTOP_TRY_VERIFY(!DialogShown());
        CHECKED(ReopenWithInterval(strip, spoken, "2000"));
        Key("Escape");
        DESKTOP_TRY_VERIFY(!DialogShown());

        // Left for another program's window, and activated by a window
        // switcher rather than a click, the strip has its figures as one
        // again, as "where am I" says. (Coming from a window it cannot read,
        // Orca 43 does not always say the activation itself.)
        TOtherWindow other;
        CHECKED(ActivateOtherWindow(other));
        FSession->Tool("xdotool", {"windowactivate", lumetta.WindowId()});
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), lumetta.WindowId());
        mark = FOrca->Mark();
        Key("KP_Enter");
        CHECKED(HearFigures(spoken.Usage, spoken.Free, mark));
        lumetta.Terminate();
    }

    // The keyboard's focus comes back to the strip after "常に表示する", which
    // makes its window anew, and after the options dialog closes by OK (a
    // button pressed with Space), Enter or Escape: Orca says the strip's
    // figures as one, and the next key goes to the strip.
    void focusComesBack_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<TSpoken>("spoken");
        QTest::addColumn<QString>("way");
        for (const char* way : {"always on top", "OK", "Enter", "Escape"}) {
            QTest::addRow("Japanese, %s", way) << "ja_JP.UTF-8" << Japanese << QString(way);
            QTest::addRow("English, %s", way) << "en_US.UTF-8" << English << QString(way);
        }
    }
    void focusComesBack() {
        QFETCH(QString, lang);
        QFETCH(TSpoken, spoken);
        QFETCH(QString, way);
        TRun run(*FSession);
        LumettaProcess& lumetta = run.Lumetta;
        CHECKED(StartIn(run, lang, spoken, 1000));
        DESKTOP_TRY_VERIFY(
            !FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.Free).isNull());
        const QRect strip = lumetta.Rect();
        qsizetype mark = FOrca->Mark();
        ClickStrip(strip);
        CHECKED(HearFigures(spoken.Usage, spoken.Free, mark));

        if (way == "always on top") {
            MenuDownTo(1);
            mark = FOrca->Mark();
            Key("Return");
            // The window is made anew.
            DESKTOP_TRY_VERIFY(
                lumetta.FindStripAgain() &&
                !FSession->NetWmState(lumetta.WindowId()).contains("_NET_WM_STATE_ABOVE"));
        } else {
            MenuDownTo(0);
            mark = FOrca->Mark();
            Key("Return");
            CHECKED(Hear(Saying(spoken.Interval, "text"), mark));
            mark = FOrca->Mark();
            if (way == "OK") {
                Key("Tab");
                CHECKED(Hear(Saying(spoken.Apply, "push button"), mark));
                mark = FOrca->Mark();
                Key("space");
            } else {
                Key(way == "Enter" ? "Return" : "Escape");
            }
            DESKTOP_TRY_VERIFY(!DialogShown());
        }
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), lumetta.WindowId());
        CHECKED(HearFigures(spoken.Usage, spoken.Free, mark));
        mark = FOrca->Mark();
        Key("Tab");
        CHECKED(Hear(Saying(spoken.Usage), mark));
        lumetta.Terminate();
    }

    // The keyboard's way to the strip: started again, as from the
    // applications menu, a run dialog or a key bound to it, lumetta brings
    // the running strip forward with the focus, which Orca says, and the
    // second start ends with 0 without writing the settings.
    void secondStartReachesTheStrip_data() { whatABlindUserHears_data(); }
    void secondStartReachesTheStrip() {
        QFETCH(QString, lang);
        QFETCH(TSpoken, spoken);
        TRun run(*FSession);
        LumettaProcess& lumetta = run.Lumetta;
        CHECKED(StartIn(run, lang, spoken, 1000));
        DESKTOP_TRY_VERIFY(
            !FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.Free).isNull());
        // The user is in another program's window.
        TOtherWindow other;
        CHECKED(ActivateOtherWindow(other));
        const QByteArray settings = ReadFileBytes(lumetta.HivePath());

        const qsizetype mark = FOrca->Mark();
        LumettaProcess again(*FSession, run.Home.path());
        again.SetEnvironment("DBUS_SESSION_BUS_ADDRESS", FBus->Address());
        again.SetEnvironment("LANG", lang);
        QVERIFY2(again.Launch(), qPrintable(again.Seen()));
        QVERIFY2(again.WaitForExit(), qPrintable(again.Seen()));
        QCOMPARE(again.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(again.Process().exitCode(), 0);
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), lumetta.WindowId());
        CHECKED(HearFigures(spoken.Usage, spoken.Free, mark));
        const qsizetype tab = FOrca->Mark();
        Key("Tab");
        CHECKED(Hear(Saying(spoken.Usage), tab));
        QCOMPARE(ReadFileBytes(lumetta.HivePath()), settings);
        lumetta.Terminate();
    }

    // Until the memory figure has its first reading, which an interval of 0
    // never takes, it shows the digits it was designed with: Orca says that
    // there is no reading yet, pointed at, with the strip's focus and on
    // "where am I", and never says those digits.
    void noMadeUpFigure_data() { whatABlindUserHears_data(); }
    void noMadeUpFigure() {
        QFETCH(QString, lang);
        QFETCH(TSpoken, spoken);
        TRun run(*FSession);
        LumettaProcess& lumetta = run.Lumetta;
        const qsizetype start = FOrca->Mark();
        CHECKED(StartIn(run, lang, spoken, 0));
        const QRect strip = lumetta.Rect();
        DESKTOP_TRY_COMPARE(
            FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.FreeUnread)
                .toObject()
                .value("extents")
                .toArray()
                .at(0)
                .toInt(),
            strip.x() + 104);

        qsizetype mark = FOrca->Mark();
        FSession->Tool("xdotool", {"mousemove", QString::number(strip.x() + 110),
                                   QString::number(strip.y() + 9)});
        CHECKED(Hear(Saying(spoken.FreeUnread), mark));
        mark = FOrca->Mark();
        ClickStrip(strip);
        CHECKED(HearFigures(spoken.Usage, spoken.FreeUnread, mark));
        mark = FOrca->Mark();
        Key("KP_Enter");
        CHECKED(HearFigures(spoken.Usage, spoken.FreeUnread, mark));
        CHECKED(NotSaid({DesignFigure, "456,789"}, start, FOrca->Mark()));
        lumetta.Terminate();
    }

    // With a figure focused, its changes every second are said at most once
    // per ten seconds, and "where am I" says it as it is then; once another
    // program's window has the focus, nothing at all.
    void noChatter_data() { whatABlindUserHears_data(); }
    void noChatter() {
        QFETCH(QString, lang);
        QFETCH(TSpoken, spoken);
        TRun run(*FSession);
        LumettaProcess& lumetta = run.Lumetta;
        CHECKED(StartIn(run, lang, spoken, 1000));
        DESKTOP_TRY_VERIFY(
            !FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.Free).isNull());
        const QRect strip = lumetta.Rect();
        qsizetype mark = FOrca->Mark();
        ClickStrip(strip);
        CHECKED(HearFigures(spoken.Usage, spoken.Free, mark));
        Key("Tab");
        mark = FOrca->Mark();
        Key("Tab");
        CHECKED(Hear(Saying(spoken.Free), mark));

        const QStringList focused = SaidWhileFigureChanges(run.Proc.path(), spoken);
        QVERIFY2(focused.size() <= 2, qPrintable(focused.join(" | ")));
        // The figure stays as it is now; "where am I" says it so.
        const QString now =
            FindAccessible(FBus->Read({"tree", "lumetta"}), "label", spoken.Free).isNull()
                ? spoken.FreeNext
                : spoken.Free;
        mark = FOrca->Mark();
        Key("KP_Enter");
        CHECKED(Hear(Saying(now), mark));

        // Another program's window takes the focus.
        TOtherWindow other;
        CHECKED(ActivateOtherWindow(other));
        const QStringList left = SaidWhileFigureChanges(run.Proc.path(), spoken);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(" | ")));
        lumetta.Terminate();
    }
};

QTEST_MAIN(TestOrca)
#include "tst_orca.moc"
