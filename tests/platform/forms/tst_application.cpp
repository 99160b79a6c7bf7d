// SPDX-License-Identifier: MIT
#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/MessageBox.h"
#include "registry/HiveText.h"
#include "registry/Registry.h"
#include "support/ScopedApplication.h"
#include "support/TempConfigHome.h"

#include <QTimer>
#include <QtTest>
#include <optional>

namespace {
// Runs the application object through its real event loop and checks how it creates forms, reports
// exceptions from handlers and decides when to end. Every test gets a fresh scoped application,
// whose Boxes list holds the message boxes for the test to inspect. Tests that need the loop queue
// their steps on timers first, then enter it with Run or exec, and check the counters and flags
// the handlers left behind once it returns.
class SeenForm;
// Declared ahead of the class because the constructor below compares it with its own address.
SeenForm* SeenReference = nullptr;
bool ReferenceWasSetInConstructor = false;

class SeenForm : public TForm {
public:
    // The result is kept in a flag because the pointer alone, looked at after CreateForm returns,
    // could not tell whether it was set before or after construction.
    SeenForm() { ReferenceWasSetInConstructor = SeenReference == this; }
};

class FailingForm : public TForm {
public:
    // Throws once the TForm part is built, so unwinding destroys that part and no FailingForm ever
    // comes to exist.
    FailingForm() { throw ERegistryException::InvalidDataType(QStringLiteral("SkinFileName")); }
};
FailingForm* FailingReference = nullptr;
} // namespace

class TestApplication : public QObject {
    Q_OBJECT

    std::optional<TScopedApplication> FApplication;

private slots:
    // Qt Test calls this before each test and each data row, so Boxes starts empty and no main
    // form is left from the row before.
    void init() { FApplication.emplace(); }
    void cleanup() { FApplication.reset(); }

    // A settings file that cannot be used is handed to the handler that
    // read it, never shown by the store: a box there would run an event loop
    // in the middle of the read, and other handlers with it.
    void settingsTroubleShowsNoBoxFromTheStore() {
        const TTempConfigHome home;
        QVERIFY(home.WriteHive("not a settings file"));
        TRegistry reg;
        QVERIFY(!reg.OpenKey(QStringLiteral("Software"), false));
        QCOMPARE(FApplication->Boxes.size(), 0);
        // Taking the trouble also empties the list, which the second call at the end confirms.
        const std::vector<ERegistryException> trouble = reg.TakeTrouble();
        QCOMPARE(trouble.size(), 1u);
        QCOMPARE(trouble[0].Message(),
                 ERegistryException::SettingsNotParsed(
                     home.HivePath(), QStringLiteral("user.reg"), 1,
                     THiveTextFault{1, THiveTextFault::TExpected::Header}.ExpectedText())
                     .Message());
        QVERIFY(reg.TakeTrouble().empty());
    }

    void titleFromExecutable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/lumetta"
                               << "Lumetta";
        // The folder goes first, then everything from the first full stop, leaving LUMETTA; the
        // first letter stays a capital and the rest become small.
        QTest::newRow("cut at first full stop") << "/opt/LUMETTA.test.bin"
                                                << "Lumetta";
        QTest::newRow("no folder") << "monitor"
                                   << "Monitor";
    }
    void titleFromExecutable() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(TApplication::TitleFromExecutable(path), title);
    }

    void dispatchReportsExactBoxAndTheLoopGoesOn_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("'Interval' の取得に失敗しました")
                               << QStringLiteral("'Interval' の取得に失敗しました.");
        QTest::newRow("full stop added again") << "Ends with one."
                                               << "Ends with one..";
    }
    void dispatchReportsExactBoxAndTheLoopGoesOn() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        bool laterHandlerRan = false;
        // The exception is thrown inside Dispatch, which has to catch it, since Qt does not
        // support exceptions passing through its event loop. The second timer then shows that a
        // later handler still runs, and ends the loop.
        QTimer::singleShot(0, [&] { Application->Dispatch([&] { throw Exception(message); }); });
        QTimer::singleShot(10, [&] {
            Application->Dispatch([&] { laterHandlerRan = true; });
            QCoreApplication::quit();
        });
        QCoreApplication::exec();

        QVERIFY(laterHandlerRan);
        QCOMPARE(FApplication->Boxes.size(), qsizetype(1));
        QCOMPARE(FApplication->Boxes[0].Kind, TMessageBoxKind::Error);
        QCOMPARE(FApplication->Boxes[0].Caption, QStringLiteral("Lumetta"));
        QCOMPARE(FApplication->Boxes[0].Text, shown);
    }

    void createFormSetsReferenceFirstAndResetsOnFailure() {
        Application->CreateForm(SeenReference);
        QVERIFY(ReferenceWasSetInConstructor);
        QCOMPARE(Application->MainForm(), SeenReference);

        // A non-null start value, never dereferenced, makes the null check below meaningful: with
        // a null start it would pass even if CreateForm left the reference alone.
        FailingReference = reinterpret_cast<FailingForm*>(0x1);
        try {
            Application->CreateForm(FailingReference);
            QFAIL("no error");
        } catch (const ERegistryException& error) {
            QCOMPARE(error.Message(), QStringLiteral("'SkinFileName' のﾃﾞｰﾀ型が不正です"));
        }
        QCOMPARE(FailingReference, nullptr);
        // The form that failed does not displace the main form created before it.
        QCOMPARE(Application->MainForm(), SeenReference);
    }

    void closingTheMainFormEndsTheLoop() {
        TForm* main = nullptr;
        Application->CreateForm(main);
        int closes = 0;
        main->OnClose = [&](QObject* sender, TCloseAction& action) {
            // A failed QCOMPARE returns from this lambda only, so the count would also stay at 0.
            QCOMPARE(sender, main);
            QCOMPARE(action, caHide);
            ++closes;
        };
        // Queued before Run, so the close happens once the loop is running.
        QTimer::singleShot(0, [&] { main->Close(); });
        Application->Run();
        QCOMPARE(closes, 1);
        QVERIFY(Application->Terminated());
    }

    void failedCloseHandlerKeepsTheProgramAndRunsAgain() {
        TForm* main = nullptr;
        Application->CreateForm(main);
        int closes = 0;
        main->OnClose = [&](QObject*, TCloseAction&) {
            // The count goes up before the throw, so the first close fails at 1 and the second
            // passes at 2.
            if (++closes == 1) {
                throw ERegistryException::SetDataFailed(QStringLiteral("FMain->Left"));
            }
        };
        QTimer::singleShot(0, [&] { main->Close(); });
        // Runs after the failed close: the form must still be visible and the program not
        // terminated. The second Close is what lets Run return.
        QTimer::singleShot(20, [&] {
            QVERIFY(!Application->Terminated());
            QVERIFY(main->isVisible());
            main->Close();
        });
        Application->Run();
        QCOMPARE(closes, 2);
        QCOMPARE(FApplication->Boxes.size(), qsizetype(1));
        QCOMPARE(FApplication->Boxes[0].Text,
                 QStringLiteral("'FMain->Left' の設定に失敗しました."));
    }

    // A box or any other window of the program closing, while none of its
    // forms is on the screen, leaves the program running: only the main
    // form's close ends it.
    void closingTheLastOtherWindowLeavesTheProgramRunning() {
        TForm* main = nullptr;
        Application->CreateForm(main);
        int closes = 0;
        main->OnClose = [&](QObject*, TCloseAction&) { ++closes; };
        QWidget box;
        // The box lives on the stack, so Qt must not delete it when it closes.
        box.setAttribute(Qt::WA_DeleteOnClose, false);
        bool ranOn = false;
        QTimer::singleShot(0, [&] {
            box.show();
            box.close();
        });
        // Had closing the box ended the loop, this timer would not have fired and both ranOn and
        // closes would keep their start values.
        QTimer::singleShot(50, [&] {
            ranOn = true;
            main->Close();
        });
        Application->Run();
        QVERIFY(ranOn);
        QCOMPARE(closes, 1);
    }

    void closingAnotherFormHidesIt() {
        TForm* main = nullptr;
        TForm* dialog = nullptr;
        // The order matters: the first form created becomes the main form, so the dialog is an
        // ordinary one whose close does not terminate the program.
        Application->CreateForm(main);
        Application->CreateForm(dialog);
        dialog->Show();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->close()); // the window manager's close box
        // The form is hidden rather than deleted, so the pointer is still good to ask.
        QVERIFY(!dialog->isVisible());
        QVERIFY(!Application->Terminated());
    }
};

// These tests create widgets, which need a QApplication, not just the core application object.
QTEST_MAIN(TestApplication)
#include "tst_application.moc"
