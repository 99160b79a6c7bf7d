// SPDX-License-Identifier: MIT
// The message box: what it shows, who owns it, where the focus goes after
// it, how it stacks beside an on-top window, and the seam that takes boxes
// in tests.

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/MessageBox.h"
#include "support/ScopedApplication.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <optional>

// Runs message boxes for real and checks them while they are open. A call that shows a box returns
// only after the box is closed, so each such test first queues a zero-delay timer; it fires inside
// the box's own event loop, finds the box as the active modal widget, notes what it needs and
// presses Return. The test body then compares the notes. The last test installs a hook instead, so
// no box opens. Each test gets its own application object from init.
class TestMessageBox : public QObject {
    Q_OBJECT

    std::optional<TScopedApplication> FApplication;

private slots:
    void init() { FApplication.emplace(TScopedApplication::TBoxes::Shown); }
    void cleanup() { FApplication.reset(); }

    void boxOfTheActiveWindowGivesTheFocusBack_data() {
        QTest::addColumn<bool>("error");
        QTest::newRow("error box") << true;
        QTest::newRow("plain message") << false;
    }
    void boxOfTheActiveWindowGivesTheFocusBack() {
        QFETCH(bool, error);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The box is gone once the call returns, so its properties are copied out while it is
        // open. The QPointer turns null when the box is destroyed, which the check for no leftover
        // box relies on.
        QPointer<QMessageBox> seen;
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QAbstractButton*> buttons;
        QWidget* owner = nullptr;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failing check returns from the lambda only, not from the test. The copied values
            // then keep their initial state and the comparisons after the call fail too.
            QVERIFY(seen);
            title = seen->windowTitle();
            text = seen->text();
            icon = seen->icon();
            buttons = seen->buttons();
            owner = seen->parentWidget();
            QTest::keyClick(seen, Qt::Key_Return);
        });

        if (error) {
            Application->ShowException(Exception(QStringLiteral("'abc' は整数ではありません")));
        } else {
            ShowMessage(QStringLiteral("指定されたファイルは存在しません。"));
        }

        QCOMPARE(title, QStringLiteral("Lumetta"));
        // The error text gains an ASCII full stop at its end, while the plain message comes
        // through as given.
        QCOMPARE(text, error ? QStringLiteral("'abc' は整数ではありません.")
                             : QStringLiteral("指定されたファイルは存在しません。"));
        QCOMPARE(icon, error ? QMessageBox::Critical : QMessageBox::NoIcon);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(owner, &window);
        QVERIFY(!seen);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Right after another box, or the file chooser, no window is active yet:
    // the form that was active owns the box and gets the focus after it.
    void boxOfTheActiveFormWhileNoWindowIsActive() {
        TForm form;
        form.Show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget chooser;
        chooser.show();
        QVERIFY(QTest::qWaitForWindowActive(&chooser));
        chooser.hide();
        // Activation changes arrive as events, so this polls until the hidden chooser has really
        // lost its active state. Opening the box earlier could find a window still active and test
        // the ordinary case instead.
        QTRY_COMPARE(QApplication::activeWindow(), nullptr);
        QWidget* owner = nullptr;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            owner = box->parentWidget();
            QTest::keyClick(box, Qt::Key_Return);
        });
        ShowMessage(QStringLiteral("指定されたファイルは存在しません。"));
        QCOMPARE(owner, &form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    void boxWithoutAnActiveWindow() {
        QString text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->parentWidget(), nullptr);
            // Copied after the parent check, so a failure there leaves the text empty and the
            // comparison after the call fails as well.
            text = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        ShowMessage(QStringLiteral("text"));
        QCOMPARE(text, QStringLiteral("text"));
    }

    // A box stays on top while another window of the program does, or that
    // window would cover it; a hidden on-top window covers nothing.
    void boxStaysOnTopBesideAnOnTopWindow_data() {
        QTest::addColumn<bool>("windowOnTop");
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<bool>("boxOnTop");
        QTest::newRow("an on-top window") << true << true << true;
        QTest::newRow("an ordinary window") << false << true << false;
        QTest::newRow("a hidden on-top window") << true << false << false;
    }
    void boxStaysOnTopBesideAnOnTopWindow() {
        QFETCH(bool, windowOnTop);
        QFETCH(bool, windowShown);
        QFETCH(bool, boxOnTop);
        QWidget window(nullptr, windowOnTop ? Qt::Tool | Qt::WindowStaysOnTopHint : Qt::Window);
        window.setVisible(windowShown);
        // Empty means that the timer never saw a box. A plain bool would start as false and let
        // the two rows that expect false pass without any box.
        std::optional<bool> seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QTest::keyClick(box, Qt::Key_Return);
        });
        ShowMessage(QStringLiteral("指定されたファイルは存在しません。"));
        QCOMPARE(seen, std::optional<bool>(boxOnTop));
    }

    // Returning true tells the caller that the hook has dealt with the box. The recorded lines
    // show kind 1 for a plain message and kind 0 for an error, and that the error's full stop is
    // added before the hook sees the text.
    void hookTakesEveryBox() {
        QStringList seen;
        const TMessageBoxHook old = SetMessageBoxHook(
            [&](TMessageBoxKind kind, const QString& caption, const QString& text) {
                seen << QStringLiteral("%1 %2 %3").arg(int(kind)).arg(caption, text);
                return true;
            });
        ShowMessage(QStringLiteral("one"));
        Application->ShowException(Exception(QStringLiteral("two")));
        // Put back before the comparison, because a failing QCOMPARE leaves the test at once and
        // the hook holds a reference to the local list.
        SetMessageBoxHook(old);
        QCOMPARE(seen, QStringList({"1 Lumetta one", "0 Lumetta two."}));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
