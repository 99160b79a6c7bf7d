// SPDX-License-Identifier: MIT
// The options dialog and skins of the real binary on a real X server with
// openbox, driven like a person: the popup menu, the keyboard, the file
// chooser. Edit1's text is read through the clipboard (select all, copy), the
// strip's pixels from screenshots, and the stored settings from the hive
// after the program closed.

#include "EndToEndTest.h"
#include "UOption.h"
#include "support/Check.h"
#include "support/Files.h"
#include "support/ProcFiles.h"
#include "support/SettingsFile.h"
#include "support/SkinPictures.h"
#include "support/StripFigures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace SkinPictures;

namespace {
const QString DialogCaption = QStringLiteral("lumetta ver 2.0");
// The caption of the program's message boxes, the application title.
const QString BoxCaption = QStringLiteral("Lumetta");

// A hive with the strip at (320, 320), sampling every second, on top, and
// the two skin settings.
QByteArray SkinHive(bool useSkin, const QString& fileName) {
    using namespace SettingsFile;
    return TValues(Defaults)
        .Set("UseSkin", Dword(useSkin ? 1 : 0))
        .Set("SkinFileName", String(fileName))
        .Text();
}

QByteArray SkinFileValue(const QString& fileName) {
    return SettingsFile::Value("SkinFileName", SettingsFile::String(fileName)) + '\n';
}

// What the strip must show with a glyph strip and a background: the
// background everywhere but under the two labels, which stand at x 30 and
// x 104 and show, from their left edges, whole 9 by 18 glyph cells. The
// figures change while the program runs, so the cells are recognised rather
// than expected; a test skin's cells are noise and cannot be mistaken for one
// another or for the background. Empty when the strip matches.
QString StripMismatch(const QImage& strip, const QImage& glyphs, const QImage& background) {
    if (strip.size() != QSize(210, 18)) {
        return QStringLiteral("the strip is %1 by %2").arg(strip.width()).arg(strip.height());
    }
    QList<QImage> cells;
    for (int p = 0; p < Digits.size(); ++p) {
        cells << Part(glyphs, QRect(9 * p, 0, 9, 18));
    }
    QList<std::pair<int, int>> labels;
    for (const int left : FigureLefts) {
        int right = left;
        while (right + 9 <= 210 && cells.contains(strip.copy(right, 0, 9, 18))) {
            right += 9;
        }
        if (right == left) {
            return QStringLiteral("no glyph of the skin at x %1").arg(left);
        }
        labels << std::pair{left, right};
    }
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 210; ++x) {
            const bool underLabel = std::any_of(labels.begin(), labels.end(), [x](auto label) {
                return x >= label.first && x < label.second;
            });
            if (!underLabel && strip.pixel(x, y) != background.pixel(x, y)) {
                return QStringLiteral("background pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(strip.pixel(x, y), 8, 16)
                    .arg(background.pixel(x, y), 8, 16);
            }
        }
    }
    return {};
}

} // namespace

class TestOptions : public EndToEndTest {
    Q_OBJECT

    QString FDialog;
    // Captured /proc files whose figures never change, where they can be
    // mounted: a label whose caption stays the same repaints only when
    // something else asks it to, as a new skin must.
    QTemporaryDir FStillProc;
    bool FCanMount = false;

    QString StillProc() const { return FCanMount ? FStillProc.path() : QString(); }

    // Starts the program with its own HOME, where hive text, if any, is the
    // user's hive, and waits for the strip at its first-start place.
    void StartLumetta(const QByteArray& hive = {}, const QString& procFixture = {}) {
        CHECKED(Start(hive, procFixture));
        DESKTOP_TRY_COMPARE(FLumetta->Rect(), QRect(320, 320, 210, 18));
    }

    QString FilePath(const QString& name) const { return FHome->filePath(name); }

    QImage SavedSkin(const QString& name, QSize size, quint32 seed) const {
        const QImage skin = Noise(size, seed);
        if (!skin.save(FilePath(name), "BMP")) {
            qFatal("cannot write %s", qPrintable(FilePath(name)));
        }
        return skin;
    }

    void Keys(const QStringList& keys) const {
        FSession->Tool("xdotool", QStringList{"key", "--delay", "50"} + keys);
    }
    void Type(const QString& text) const {
        FSession->Tool("xdotool", {"type", "--delay", "30", text});
    }
    // Clicks a point of the dialog's client area.
    void ClickDialog(QPoint at) const {
        const QPoint p = FSession->WindowRect(FDialog).topLeft() + at;
        FSession->Tool("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())});
        FSession->Tool("xdotool", {"click", "1"});
    }
    void ClickEdit1() const { ClickDialog(QPoint(80 + 50, 13 + 10)); }
    void ClickBRef() const { ClickDialog(QPoint(176 + 36, 112 + 12)); }

    // "オプション", the first item of the strip's menu, chosen with Down and
    // Enter; the dialog comes up active.
    void OpenOptions() {
        QVERIFY(FLumetta->ChooseMenuItem(TStripMenu::Options));
        FDialog = FLumetta->WaitForWindow(DialogCaption);
        QVERIFY2(!FDialog.isEmpty(), qPrintable(FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), FDialog);
    }

    // Replaces the text of the focused edit by typing.
    void Retype(const QString& text) const {
        Keys({"ctrl+a", "BackSpace"});
        if (!text.isEmpty()) {
            Type(text);
        }
    }

    // Copies the text of the focused edit. The clipboard may still hold an
    // earlier copy for a moment, so a test compares with QTRY_COMPARE, and
    // never twice in a row with the same text.
    void CopyFocusedText() const { Keys({"ctrl+a", "ctrl+c"}); }

    // The message box that comes up, closed with Enter.
    void CloseBoxWithEnter() {
        const QString box = FLumetta->WaitForWindow(BoxCaption);
        QVERIFY2(!box.isEmpty(), qPrintable("no message box came up: " + FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), box);
        Keys({"Return"});
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(box));
    }

    // Chooses a file in the chooser that 参照 opens: types the name into the
    // chooser's file name field and presses Enter, or presses Escape for an
    // empty name, or Enter alone for what the chooser offers.
    void Browse(const QString& typed, bool cancel = false) {
        ClickBRef();
        const QString chooser = FLumetta->WaitForWindow(ChooserCaption);
        QVERIFY2(!chooser.isEmpty(),
                 qPrintable("the file chooser did not come up: " + FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), chooser);
        if (cancel) {
            Keys({"Escape"});
        } else {
            if (!typed.isEmpty()) {
                Type(typed);
            }
            Keys({"Return"});
        }
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(chooser));
    }

    void VerifyStrip(const QImage& glyphs, const QImage& background) {
        QString mismatch;
        DESKTOP_TRY_VERIFY2((mismatch = StripMismatch(Strip(), glyphs, background)).isEmpty(),
                            qPrintable(mismatch));
    }

private slots:
    void initTestCase() {
        CHECKED(UseSession());
        FCanMount = LumettaProcess::MountNamespaceProblem().isEmpty();
        QVERIFY(ProcFiles::Write(FStillProc.path()));
    }
    void init() { NewHome(); }
    void cleanup() {
        DropProgram();
        FDialog.clear();
    }
    void cleanupTestCase() { StopSessions(); }

    void menuOpensTheDialogUnderTheStrip() {
        CHECKED(StartLumetta());
        CHECKED(OpenOptions());
        DESKTOP_TRY_COMPARE(FSession->FrameRect(FDialog).topLeft(), QPoint(320, 338));
        QCOMPARE(FSession->WindowRect(FDialog).size(), TFOption::ClientSize);
        // Edit1 has the focus and the interval in force.
        CopyFocusedText();
        DESKTOP_TRY_COMPARE(FSession->ClipboardText(), QStringLiteral("1000"));
        // The Enter that chose the menu item was let go in Edit1: it applied nothing.
        QVERIFY(FSession->WindowShown(FDialog));

        // Fixed size, a close box and no minimise or maximise box, the strip's icon.
        const QString hints = FSession->Property(FDialog, "WM_NORMAL_HINTS");
        const QString size = QStringLiteral("%1 by %2")
                                 .arg(TFOption::ClientSize.width())
                                 .arg(TFOption::ClientSize.height());
        QVERIFY2(hints.contains("program specified minimum size: " + size), qPrintable(hints));
        QVERIFY2(hints.contains("program specified maximum size: " + size), qPrintable(hints));
        const QString motif = FSession->Property(FDialog, "_MOTIF_WM_HINTS");
        const QStringList fields = motif.mid(motif.indexOf('=') + 1).split(',');
        QCOMPARE(fields.size(), 5);
        bool ok = false;
        const uint functions = fields[1].trimmed().toUInt(&ok, 16);
        QVERIFY2(ok, qPrintable(motif));
        const uint minimize = 0x8, maximize = 0x10, close = 0x20;
        QCOMPARE(functions & (minimize | maximize | close), close);
        const QString icon = FSession->Property(FDialog, "_NET_WM_ICON");
        QVERIFY(icon.contains("Icon (32 x 32)"));
        QCOMPARE(icon, FSession->Property(FLumetta->WindowId(), "_NET_WM_ICON"));
    }

    void enterAppliesTheIntervalAndHides_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "Return";
        QTest::newRow("Shift+Enter") << "shift+Return";
        QTest::newRow("変更") << "";
    }
    void enterAppliesTheIntervalAndHides() {
        QFETCH(QString, how);
        CHECKED(StartLumetta());
        CHECKED(OpenOptions());
        Retype("500");
        if (how.isEmpty()) {
            ClickDialog(QPoint(184 + 36, 8 + 12));
        } else {
            Keys({how});
        }
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(FDialog));
        CHECKED(CloseThroughMenu());
        QVERIFY2(ReadFileBytes(FLumetta->HivePath()).contains("\"Interval\"=dword:000001f4\n"),
                 ReadFileBytes(FLumetta->HivePath()).constData());
    }

    void notAnIntegerShowsTheErrorBox_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "abc";
        QTest::newRow("decimal fraction") << "1.5";
        QTest::newRow("empty") << "";
    }
    void notAnIntegerShowsTheErrorBox() {
        QFETCH(QString, text);
        CHECKED(StartLumetta());
        CHECKED(OpenOptions());
        Retype(text);
        Keys({"Return"});
        CHECKED(CloseBoxWithEnter());

        // The dialog is still open and has the focus back, with the text in
        // place: coming back from a box is no activation of the dialog.
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), FDialog);
        QVERIFY(FSession->WindowShown(FDialog));
        QVERIFY2(FSession->FindWindow(BoxCaption, 500).isEmpty(), "a second box came up");
        if (!text.isEmpty()) {
            CopyFocusedText();
            DESKTOP_TRY_COMPARE(FSession->ClipboardText(), text);
        }
        CHECKED(CloseThroughMenu());
        QVERIFY(ReadFileBytes(FLumetta->HivePath()).contains("\"Interval\"=dword:000003e8\n"));
    }

    // A close request that comes while a box blocks the window is carried
    // out once the box is answered: the strip's ends the program as its
    // close does, saving the settings; the dialog's hides the dialog.
    void closeRequestUnderABoxIsCarriedOutAfterIt_data() {
        QTest::addColumn<bool>("strip");
        QTest::newRow("the strip") << true;
        QTest::newRow("the dialog") << false;
    }
    void closeRequestUnderABoxIsCarriedOutAfterIt() {
        QFETCH(bool, strip);
        CHECKED(StartLumetta());
        CHECKED(OpenOptions());
        Retype("abc");
        Keys({"Return"});
        const QString box = FLumetta->WaitForWindow(BoxCaption);
        QVERIFY2(!box.isEmpty(), qPrintable("no message box came up: " + FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), box);
        QVERIFY(FSession->RequestClose({strip ? FLumetta->WindowId() : FDialog},
                                       X11Session::TCloseRoute::Direct));
        Keys({"Return"});
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(box));

        if (strip) {
            CHECKED(ExpectExitCodeZero(*FLumetta));
            QVERIFY(ReadFileBytes(FLumetta->HivePath()).contains("\"Interval\"=dword:000003e8\n"));
            return;
        }
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(FDialog));
        QVERIFY(FSession->WindowShown(FLumetta->WindowId()));
        CHECKED(CloseThroughMenu());
    }

    // The interval 0 stops the sampling until another one is applied: the
    // free memory, rewritten in the /proc fixture meanwhile, shows only then.
    void zeroStopsTheSampling() {
        const QString problem = LumettaProcess::MountNamespaceProblem();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        QTemporaryDir proc;
        QVERIFY(ProcFiles::Write(proc.path()));
        CHECKED(StartLumetta({}, proc.path()));
        const QImage before = ShippedRow("1,048,576");
        const QImage after = ShippedRow("2,097,152");
        DESKTOP_TRY_COMPARE(Strip().copy(104, 0, before.width(), 18), before);

        CHECKED(OpenOptions());
        Retype("0");
        Keys({"Return"});
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(FDialog));
        // Rewritten in place: the bind mount shows the same file.
        QVERIFY(ProcFiles::WriteMeminfo(proc.path(), 8388608));
        // Two and a half of the old periods without a sample.
        QTest::qWait(2500);
        QCOMPARE(Strip().copy(104, 0, before.width(), 18), before);

        CHECKED(OpenOptions());
        Retype("300");
        Keys({"Return"});
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(FDialog));
        DESKTOP_TRY_COMPARE(Strip().copy(104, 0, after.width(), 18), after);
    }

    // A number typed but not applied is gone when the user comes back to the
    // dialog from the strip, and the dialog comes back under the strip's new
    // place.
    void unappliedNumberIsReplacedOnComingBack() {
        CHECKED(StartLumetta());
        CHECKED(OpenOptions());
        Retype("777");
        CopyFocusedText();
        DESKTOP_TRY_COMPARE(FSession->ClipboardText(), QStringLiteral("777"));

        // Drag the strip by 100, -200, clear of the dialog; the press
        // activates it.
        const QPoint start = FLumetta->Rect().topLeft() + QPoint(180, 9);
        FSession->Tool("xdotool",
                       {"mousemove", QString::number(start.x()), QString::number(start.y())});
        FSession->Tool("xdotool", {"mousedown", "1"});
        for (int step = 1; step <= 4; ++step) {
            FSession->Tool("xdotool", {"mousemove", QString::number(start.x() + 25 * step),
                                       QString::number(start.y() - 50 * step)});
        }
        FSession->Tool("xdotool", {"mouseup", "1"});
        DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), QPoint(420, 120));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), FLumetta->WindowId());

        ClickEdit1();
        DESKTOP_TRY_COMPARE(FSession->FrameRect(FDialog).topLeft(), QPoint(420, 138));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), FDialog);
        CopyFocusedText();
        DESKTOP_TRY_COMPARE(FSession->ClipboardText(), QStringLiteral("1000"));
    }

    // A skin chosen in the file chooser; then chosen again, as the chooser
    // offers it; then キャンセル, which keeps it, and the close stores it.
    void skinFromTheChooser_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("210x36") << QSize(210, 36);
        QTest::newRow("400x60: its top-left 210x36") << QSize(400, 60);
    }
    void skinFromTheChooser() {
        QFETCH(QSize, size);
        const QImage skin = SavedSkin("skin.bmp", size, 7).copy(0, 0, 210, 36);
        CHECKED(StartLumetta({}, StillProc()));
        CHECKED(VerifyStrip(Shipped("glyphs.bmp"), Shipped("background.bmp")));
        CHECKED(OpenOptions());

        CHECKED(Browse(FilePath("skin.bmp")));
        CHECKED(VerifyStrip(skin, Background(skin)));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), FDialog);

        CHECKED(Browse(QString()));
        CHECKED(VerifyStrip(skin, Background(skin)));

        ClickDialog(QPoint(184 + 36, 40 + 12));
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(FDialog));
        CHECKED(VerifyStrip(skin, Background(skin)));
        CHECKED(CloseThroughMenu());
        const QByteArray hive = ReadFileBytes(FLumetta->HivePath());
        QVERIFY2(hive.contains(SkinFileValue(FilePath("skin.bmp"))), hive.constData());
        QVERIFY2(hive.contains("\"UseSkin\"=dword:00000000\n"), hive.constData());
        // Qt keeps the chooser's own state in its file, beside lumetta's
        // folder, as the README says; lumetta's folder holds only its own.
        QVERIFY(QFileInfo::exists(FHome->filePath(".config/QtProject.conf")));
        QCOMPARE(QDir(FHome->filePath(".config/lumetta"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 QStringList({"user.reg", "user.reg.lock"}));
    }

    // With a skin loaded at start, a bad choice shows its box and leaves the
    // strip as it was; the name goes into ESkin all the same. Cancelling the
    // chooser changes nothing at all.
    void badChoiceLeavesTheSkin_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("text file named .bmp: invalid picture")
            << "text.bmp" << QByteArray("plain text\n") << false;
        QTest::newRow("missing file") << "nothing.bmp" << QByteArray() << false;
        QTest::newRow("chooser cancelled") << "other.bmp" << QByteArray() << true;
    }
    void badChoiceLeavesTheSkin() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, cancel);
        const QImage skin = SavedSkin("skin.bmp", QSize(210, 36), 11);
        if (!content.isEmpty()) {
            QVERIFY(WriteFileBytes(FilePath(name), content));
        }
        CHECKED(StartLumetta(SkinHive(true, FilePath("skin.bmp")), StillProc()));
        CHECKED(VerifyStrip(skin, Background(skin)));
        CHECKED(OpenOptions());

        if (cancel) {
            CHECKED(Browse(QString(), true));
        } else {
            CHECKED(Browse(FilePath(name)));
            CHECKED(CloseBoxWithEnter());
        }
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), FDialog);
        CHECKED(VerifyStrip(skin, Background(skin)));

        CHECKED(CloseThroughMenu());
        const QByteArray hive = ReadFileBytes(FLumetta->HivePath());
        const QString stored = cancel ? FilePath("skin.bmp") : FilePath(name);
        QVERIFY2(hive.contains(SkinFileValue(stored)), hive.constData());
        QVERIFY2(hive.contains("\"UseSkin\"=dword:00000001\n"), hive.constData());
    }

    // The automatic skin at start: a file that is missing, no picture, or a
    // FIFO (which nobody writes) shows its box, and the program runs with
    // the shipped artwork.
    void skinAtStart_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a picture") << "text";
        QTest::newRow("FIFO") << "fifo";
    }
    void skinAtStart() {
        QFETCH(QString, kind);
        if (kind == "text") {
            QVERIFY(WriteFileBytes(FilePath("skin.bmp"), "plain text\n"));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(FilePath("skin.bmp")).constData(), 0600), 0);
        }
        CHECKED(WriteHive(SkinHive(true, FilePath("skin.bmp"))));
        QVERIFY2(Program().Launch(), qPrintable(FLumetta->Seen()));
        // The box comes before the strip.
        const QString box = FLumetta->WaitForWindow(BoxCaption);
        QVERIFY2(!box.isEmpty(), qPrintable(FLumetta->Seen()));
        QCOMPARE(FSession
                     ->Tool("xdotool", {"search", "--onlyvisible", "--pid",
                                        QString::number(FLumetta->Process().processId())})
                     .split('\n', Qt::SkipEmptyParts),
                 QStringList{box});
        CHECKED(CloseBoxWithEnter());
        DESKTOP_TRY_VERIFY(FLumetta->FindStripAgain());
        DESKTOP_TRY_COMPARE(FLumetta->Rect(), QRect(320, 320, 210, 18));
        CHECKED(VerifyStrip(Shipped("glyphs.bmp"), Shipped("background.bmp")));
    }

    // With the strip near an edge of the screen, the dialog opens whole on
    // the screen: above the strip, shifted left, its browse button within
    // reach; also under Qt's scale factor 2, where the screen is 512 by 384
    // in the program's pixels.
    void dialogStaysOnTheScreen_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QPoint>("strip");
        QTest::addColumn<bool>("above");
        QTest::newRow("bottom-right corner") << 1 << QPoint(900, 740) << true;
        QTest::newRow("right edge: under the strip") << 1 << QPoint(950, 200) << false;
        QTest::newRow("bottom-right corner, scale 2") << 2 << QPoint(400, 360) << true;
    }
    void dialogStaysOnTheScreen() {
        QFETCH(int, scale);
        QFETCH(QPoint, strip);
        QFETCH(bool, above);
        const QSize screen(1024, 768);
        using namespace SettingsFile;
        const QByteArray hive = TValues(Defaults)
                                    .Set("FMain->Left", Dword(strip.x()))
                                    .Set("FMain->Top", Dword(strip.y()))
                                    .Text();
        Program().SetEnvironment("QT_SCALE_FACTOR", QString::number(scale));
        CHECKED(Start(hive));
        DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), strip * scale);
        CHECKED(OpenOptions());

        QRect frame;
        DESKTOP_TRY_VERIFY2(
            QRect(QPoint(0, 0), screen).contains(frame = FSession->FrameRect(FDialog)),
            qPrintable(QStringLiteral("the dialog's frame is at %1, %2, %3 by %4")
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())));
        // Above or under the strip, which it does not cover.
        if (above) {
            QVERIFY(frame.bottom() < FLumetta->Rect().top());
        } else {
            QVERIFY(frame.top() > FLumetta->Rect().bottom());
        }
        const QRect bref(FSession->WindowRect(FDialog).topLeft() + QPoint(176, 112) * scale,
                         QSize(73, 25) * scale);
        QVERIFY(QRect(QPoint(0, 0), screen).contains(bref));
    }

    // The form's font fits its captions: "ｍｓ" and the check box's text end
    // inside their controls, which the text of a Latin font with a wide
    // fallback overran. A screenshot of the dialog, the last column of each.
    void captionsAreNotCutOff() {
        CHECKED(StartLumetta());
        CHECKED(OpenOptions());
        const QList<QRect> controls{QRect(152, 16, 18, 12), QRect(8, 48, 169, 17)};
        // Whether a control shows text at all, and whether it reaches its
        // control's last column.
        auto ink = [](const QImage& dialog, const QRect& control, bool edgeOnly) {
            const QRgb ground = dialog.pixel(2, 2);
            for (int y = control.top(); y <= control.bottom(); ++y) {
                for (int x = edgeOnly ? control.right() : control.left(); x <= control.right();
                     ++x) {
                    if (dialog.pixel(x, y) != ground) {
                        return true;
                    }
                }
            }
            return false;
        };
        QImage dialog;
        DESKTOP_TRY_VERIFY(std::all_of(controls.begin(), controls.end(), [&](const QRect& control) {
            dialog = FSession->Screenshot().copy(FSession->WindowRect(FDialog));
            return ink(dialog, control, false);
        }));
        for (const QRect& control : controls) {
            QVERIFY2(!ink(dialog, control, true),
                     qPrintable(QStringLiteral("text reaches x %1").arg(control.right())));
        }
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
