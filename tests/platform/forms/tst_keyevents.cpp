// SPDX-License-Identifier: MIT
// TKeyEvents: which key releases reach OnKeyUp, with which virtual-key code
// and modifiers.

#include "forms/Application.h"
#include "forms/ControlEvents.h"
#include "forms/VirtualKeys.h"
#include "support/ScopedApplication.h"

#include <QLineEdit>
#include <QtTest>
#include <optional>

namespace {
// A line edit whose key events go through the routing first, as the options
// dialog's interval edit does.
class KeyedEdit : public QLineEdit {
public:
    TKeyEvents Keys;
    QStringList Seen;

    KeyedEdit() {
        // Each release is noted as the key code in decimal and the modifiers in hexadecimal, so
        // "up 13 2000000" is code 13 with Qt::ShiftModifier.
        Keys.OnKeyUp = [this](QObject* sender, unsigned short& key, TShiftState shift) {
            QVERIFY(sender == this);
            Seen << QStringLiteral("up %1 %2").arg(key).arg(shift.toInt(), 0, 16);
        };
    }

protected:
    bool event(QEvent* event) override {
        // Hooked into event() rather than keyReleaseEvent(), so that presses and focus changes
        // pass through Route as well. The line edit handles the event afterwards in any case.
        Keys.Route(this, event);
        return QLineEdit::event(event);
    }
};
} // namespace

class TestKeyEvents : public QObject {
    Q_OBJECT

    std::optional<TScopedApplication> FApplication;

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so each starts
    // with a new application object.
    void init() { FApplication.emplace(); }
    void cleanup() { FApplication.reset(); }

    void releaseAfterAPressHere_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("seen");
        using L = QStringList;
        const Qt::KeyboardModifiers none;
        QTest::newRow("Enter") << Qt::Key_Return << none << L{"up 13 0"};
        QTest::newRow("Enter of the keypad")
            << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << L{"up 13 20000000"};
        // The Shift key's own release comes after, with no code of its own.
        QTest::newRow("Shift+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                     << L{"up 13 2000000", "up 0 0"};
        // keyClick presses Ctrl, clicks Return and then lets Ctrl go. That last release carries no
        // modifiers and gives the second entry, "up 0 0".
        QTest::newRow("Ctrl+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier)
                                    << L{"up 13 4000000", "up 0 0"};
        QTest::newRow("a letter") << Qt::Key_A << none << L{"up 65 0"};
        // A key with no code is still reported, with code 0, and not dropped.
        QTest::newRow("a key without a code") << Qt::Key_F13 << none << L{"up 0 0"};
    }
    void releaseAfterAPressHere() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, seen);
        KeyedEdit edit;
        // The edit is never shown; QTest delivers the press and the release straight to it.
        QTest::keyClick(&edit, key, modifiers);
        QCOMPARE(edit.Seen, seen);
    }

    void releaseWithoutAPressHereIsIgnored() {
        KeyedEdit edit;
        // No press came first, as when a key pressed in another window is let go here.
        QTest::keyRelease(&edit, Qt::Key_Return);
        QCOMPARE(edit.Seen, QStringList());
        // Once is once: a second release of the same press raises nothing.
        QTest::keyPress(&edit, Qt::Key_Return);
        QTest::keyRelease(&edit, Qt::Key_Return);
        QTest::keyRelease(&edit, Qt::Key_Return);
        QCOMPARE(edit.Seen, QStringList{"up 13 0"});
    }

    void autorepeatReleasesAreIgnored() {
        KeyedEdit edit;
        QTest::keyPress(&edit, Qt::Key_Return);
        for (int i = 0; i < 3; ++i) {
            // The last argument marks the event as an autorepeat. A held key sends such release
            // and press pairs, and none of them may count as letting go.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(&edit, &release);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(&edit, &press);
        }
        QCOMPARE(edit.Seen, QStringList());
        // The real release still counts, once, because the repeats did not use up the first press.
        QTest::keyRelease(&edit, Qt::Key_Return);
        QCOMPARE(edit.Seen, QStringList{"up 13 0"});
    }

    void keysHeldWhenTheFocusLeavesAreForgotten() {
        KeyedEdit edit;
        QTest::keyPress(&edit, Qt::Key_Return);
        // Sent by hand because the hidden edit never has the focus to lose. After it the Return
        // key counts as not pressed here, so its release raises nothing.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(&edit, &focusOut);
        QTest::keyRelease(&edit, Qt::Key_Return);
        QCOMPARE(edit.Seen, QStringList());
    }

    void theControlStillGetsItsKeys() {
        KeyedEdit edit;
        QTest::keyClicks(&edit, "12");
        // The text shows that routing took nothing away from the line edit; 49 and 50 are the
        // codes of the digits 1 and 2.
        QCOMPARE(edit.text(), QStringLiteral("12"));
        QCOMPARE(edit.Seen, QStringList({"up 49 0", "up 50 0"}));
    }
};

QTEST_MAIN(TestKeyEvents)
#include "tst_keyevents.moc"
