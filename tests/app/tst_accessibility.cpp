// SPDX-License-Identifier: MIT
// What Qt's accessibility offers a screen reader of the program, on Qt's
// offscreen platform: the strip as a window named "lumetta" whose two digit
// labels are named by their hints and read as the digits they show; the
// popup menu's check state; the options dialog's named edits. The events
// that follow a change go through a real accessibility bus in the
// end-to-end test of the same name.

#include "AccessibleBitmapLabel.h"
#include "ProgramFixture.h"
#include "SpeechPace.h"
#include "UMain.h"
#include "UOption.h"
#include "forms/Application.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void stripIsAWindowNamedLumetta() {
        TProgramFixture program;
        QVERIFY(program.Start());
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(FMain);
        QVERIFY(strip);
        QCOMPARE(strip->role(), QAccessible::Window);
        QCOMPARE(strip->text(QAccessible::Name), QStringLiteral("lumetta"));
    }

    // The strip offers the two figures only, in a status bar over the whole
    // strip: the background picture and the hidden caption carry nothing and
    // would stand in front of the figures for a screen reader's pointer.
    void stripOffersOnlyTheFigures() {
        TProgramFixture program;
        QVERIFY(program.Start());
        FMain->Timer1->SetEnabled(false);
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain));
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(FMain);
        QCOMPARE(strip->childCount(), 1);
        QAccessibleInterface* figures = strip->child(0);
        QVERIFY(figures);
        QCOMPARE(figures->role(), QAccessible::StatusBar);
        QCOMPARE(figures->parent(), strip);
        QCOMPARE(strip->indexOfChild(figures), 0);
        QCOMPARE(figures->rect(), QRect(FMain->mapToGlobal(QPoint(0, 0)), QSize(210, 18)));
        QCOMPARE(figures->childCount(), int(FMain->FigureLabels().size()));
        QAccessibleInterface* usage = QAccessible::queryAccessibleInterface(FMain->BLRIREzura);
        QAccessibleInterface* free = QAccessible::queryAccessibleInterface(FMain->BLFreePhysical);
        QCOMPARE(figures->child(0), usage);
        QCOMPARE(figures->child(1), free);
        QCOMPARE(figures->indexOfChild(free), 1);
        QCOMPARE(strip->indexOfChild(usage), -1);
        QCOMPARE(strip->indexOfChild(QAccessible::queryAccessibleInterface(FMain->Image1)), -1);
        QCOMPARE(usage->parent(), figures);
        QCOMPARE(free->parent(), figures);
        const auto at = [&](QAccessibleInterface* in, int x, int y) {
            const QPoint point = FMain->mapToGlobal(QPoint(x, y));
            return in->childAt(point.x(), point.y());
        };
        QCOMPARE(at(strip, 30 + 4, 9), figures);
        QCOMPARE(at(figures, 30 + 4, 9), usage);
        QCOMPARE(at(figures, 104 + 4, 9), free);
        // The captions of the background and the blue between the figures
        // are the strip's, no figure's.
        QCOMPARE(at(strip, 10, 9), figures);
        QCOMPARE(at(figures, 10, 9), nullptr);
        QCOMPARE(at(figures, 80, 9), nullptr);
    }

    // The strip's focus is on its figures as one each time it is activated,
    // whichever had it when it was left; Tab goes on to each figure and back.
    void figuresTakeTheFocus() {
        TProgramFixture program;
        QVERIFY(program.Start());
        FMain->Timer1->SetEnabled(false);
        FMain->Show();
        QVERIFY(QTest::qWaitForWindowActive(FMain));
        QAccessibleInterface* figures = QAccessible::queryAccessibleInterface(FMain)->child(0);
        QTRY_VERIFY(figures->state().focused);
        QWidget* bar = FMain->focusWidget();
        QCOMPARE(QAccessible::queryAccessibleInterface(bar), figures);
        QTest::keyClick(bar, Qt::Key_Tab);
        QTRY_VERIFY(FMain->BLRIREzura->hasFocus());
        QVERIFY(QAccessible::queryAccessibleInterface(FMain->BLRIREzura)->state().focused);
        QVERIFY(!figures->state().focused);
        QTest::keyClick(FMain->BLRIREzura, Qt::Key_Tab);
        QTRY_VERIFY(FMain->BLFreePhysical->hasFocus());
        QTest::keyClick(FMain->BLFreePhysical, Qt::Key_Tab);
        QTRY_VERIFY(bar->hasFocus());
        QTest::keyClick(bar, Qt::Key_Backtab);
        QTRY_VERIFY(FMain->BLFreePhysical->hasFocus());

        // Left with the memory figure focused, and activated again.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        FMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FMain));
        QTRY_VERIFY(bar->hasFocus());
        QVERIFY(figures->state().focused);
    }

    // A figure reads as the characters its glyphs show: the caption's
    // characters that the glyph strip has; it is named by its hint, that
    // figure and its unit, and by its hint alone while it shows none. The
    // names are said in their usual width ("ＣＰＵ" as "CPU", "％" as "%"),
    // while the hint shows as written.
    void figures_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("usage") << "ja"
                               << "BLRIREzura"
                               << "25"
                               << "CPU使用率 25 %"
                               << "25" << QVariant(25LL);
        QTest::newRow("free pages") << "ja"
                                    << "BLFreePhysical"
                                    << "1,048,576"
                                    << "空き物理メモリー 1,048,576 ページ"
                                    << "1,048,576" << QVariant(1048576LL);
        QTest::newRow("English names") << "en"
                                       << "BLFreePhysical"
                                       << "999"
                                       << "Free physical memory 999 pages"
                                       << "999" << QVariant(999LL);
        QTest::newRow("English usage") << "en"
                                       << "BLRIREzura"
                                       << "100"
                                       << "CPU usage 100 %"
                                       << "100" << QVariant(100LL);
        QTest::newRow("a failure text shows nothing") << "ja"
                                                      << "BLRIREzura"
                                                      << "cannot read"
                                                      << "CPU使用率"
                                                      << "" << QVariant();
        QTest::newRow("characters without a glyph are left out") << "ja"
                                                                 << "BLRIREzura"
                                                                 << "-5"
                                                                 << "CPU使用率 5 %"
                                                                 << "5" << QVariant(5LL);
    }
    void figures() {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QVariant, value);
        TProgramFixture program;
        program.SetLanguage(language);
        QVERIFY(program.Start());
        FMain->Timer1->SetEnabled(false);
        // The first reading of each figure.
        Application->Dispatch([] { FMain->Timer1Timer(FMain->Timer1); });
        TBitmapLabel* figure = label == "BLRIREzura" ? FMain->BLRIREzura : FMain->BLFreePhysical;
        figure->SetCaption(caption);
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain));
        FMain->grab();

        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(figure);
        QVERIFY(element);
        QCOMPARE(element->role(), QAccessible::StaticText);
        QCOMPARE(element->text(QAccessible::Name), name);
        QCOMPARE(element->text(QAccessible::Value), shown);
        QCOMPARE(element->text(QAccessible::Description), QString());
        if (language == "ja") {
            QCOMPARE(FMain->BLRIREzura->Hint(), QStringLiteral("ＣＰＵ使用率"));
        }
        QAccessibleTextInterface* text = element->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(shown.size()));
        QCOMPARE(text->text(0, text->characterCount()), shown);
        QAccessibleValueInterface* number = element->valueInterface();
        QVERIFY(number);
        QCOMPARE(number->currentValue(), value);
        // Each character's place on the screen is its glyph cell.
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(text->characterRect(i),
                     QRect(figure->mapToGlobal(QPoint(9 * i, 0)), QSize(9, 18)));
            QCOMPARE(text->offsetAtPoint(figure->mapToGlobal(QPoint(9 * i + 4, 9))), i);
        }
    }

    // Until a figure has had a reading it shows the digits it was designed
    // with; a screen reader is told that there is no reading yet, never
    // those digits as a figure. The processor figure has its first reading
    // at start, the memory figure at the first tick (none while the sampling
    // is stopped by an interval of 0); one whose statistics do not open has
    // none.
    void noReadingYet_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("proc");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("number");
        const QString proc = LUMETTA_APP_FIXTURES "/proc-quarter";
        QTest::newRow("memory before the first tick") << "ja" << proc << 0 << "BLFreePhysical"
                                                      << "空き物理メモリー 読み取り前"
                                                      << "読み取り前" << QVariant();
        QTest::newRow("English") << "en" << proc << 0 << "BLFreePhysical"
                                 << "Free physical memory, no reading yet"
                                 << "no reading yet" << QVariant();
        QTest::newRow("usage read at start") << "ja" << proc << 0 << "BLRIREzura"
                                             << "CPU使用率 25 %"
                                             << "25" << QVariant(25LL);
        QTest::newRow("memory after the first tick") << "ja" << proc << 1 << "BLFreePhysical"
                                                     << "空き物理メモリー 1,048,576 ページ"
                                                     << "1,048,576" << QVariant(1048576LL);
        QTest::newRow("no statistics") << "en"
                                       << "/nonexistent/proc" << 2 << "BLRIREzura"
                                       << "CPU usage, no reading yet"
                                       << "no reading yet" << QVariant();
    }
    void noReadingYet() {
        QFETCH(QString, language);
        QFETCH(QString, proc);
        QFETCH(int, ticks);
        QFETCH(QString, label);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QVariant, number);
        TProgramFixture program(QByteArray(), proc);
        program.SetLanguage(language);
        QVERIFY(program.Start());
        FMain->Timer1->SetEnabled(false);
        for (int i = 0; i < ticks; ++i) {
            Application->Dispatch([] { FMain->Timer1Timer(FMain->Timer1); });
        }
        TBitmapLabel* figure = label == "BLRIREzura" ? FMain->BLRIREzura : FMain->BLFreePhysical;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(figure);
        QCOMPARE(element->text(QAccessible::Name), name);
        QCOMPARE(element->text(QAccessible::Value), value);
        QCOMPARE(element->valueInterface()->currentValue(), number);
        const QString shown = number.isNull() ? QString() : value;
        QCOMPARE(element->textInterface()->text(0, element->textInterface()->characterCount()),
                 shown);
    }

    // When a figure tells a screen reader that it says something new: a
    // focused one at most once per pause, the rest when the pause is over;
    // one without the focus each time; none in an inactive window, which
    // tells at its next activation.
    void speechPace_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<qlonglong>("spokenMs"); // -1: never spoken
        QTest::addColumn<int>("when");
        QTest::addColumn<int>("waitMs");
        const int now = int(TTelling::TWhen::Now);
        const int later = int(TTelling::TWhen::AfterPause);
        const int back = int(TTelling::TWhen::AtActivation);
        QTest::newRow("focused, never spoken") << true << true << -1LL << now << 0;
        QTest::newRow("focused, spoken just now") << true << true << 0LL << later << 10000;
        QTest::newRow("focused, within the pause") << true << true << 3500LL << later << 6500;
        QTest::newRow("focused, at the pause's end") << true << true << 10000LL << now << 0;
        QTest::newRow("focused, long after") << true << true << 60000LL << now << 0;
        QTest::newRow("not focused") << true << false << 100LL << now << 0;
        QTest::newRow("inactive, focused") << false << true << 60000LL << back << 0;
        QTest::newRow("inactive, not focused") << false << false << -1LL << back << 0;
    }
    void speechPace() {
        QFETCH(bool, active);
        QFETCH(bool, focused);
        QFETCH(qlonglong, spokenMs);
        QFETCH(int, when);
        QFETCH(int, waitMs);
        const TTelling telling = WhenToTell(
            active, focused, spokenMs < 0 ? std::nullopt : std::optional<long long>(spokenMs));
        QCOMPARE(int(telling.When), when);
        if (telling.When == TTelling::TWhen::AfterPause) {
            QCOMPARE(telling.WaitMs, waitMs);
        }
    }

    // Only the always-on-top command has a check state to announce.
    void menuCheckState() {
        TProgramFixture program;
        QVERIFY(program.Start());
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(FMain->PopupMenu1);
        QVERIFY(menu);
        QCOMPARE(menu->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const QAccessible::State state = menu->child(i)->state();
            QCOMPARE(bool(state.checkable), i == 1);
            QCOMPARE(bool(state.checked), i == 1);
        }
        FMain->ontopClick(FMain->ontop);
        QVERIFY(menu->child(1)->state().checkable);
        QVERIFY(!menu->child(1)->state().checked);
    }

    // The context-menu key and Shift+F10 open the strip's menu at its first
    // command, which Qt 6.4 then tells a screen reader has the focus, so
    // that it says it at once; the mouse opens it at none. The key comes as
    // the context menu request that Qt's X11 platform makes of it.
    void menuKeysOpenTheMenuAtItsFirstCommand_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("atFirst");
        QTest::newRow("context-menu key") << "Menu" << true;
        QTest::newRow("Shift+F10") << "Shift+F10" << true;
        QTest::newRow("right button") << "mouse" << false;
    }
    void menuKeysOpenTheMenuAtItsFirstCommand() {
        QFETCH(QString, how);
        QFETCH(bool, atFirst);
        TProgramFixture program;
        QVERIFY(program.Start());
        FMain->Timer1->SetEnabled(false);
        FMain->Show();
        QVERIFY(QTest::qWaitForWindowActive(FMain));
        QTRY_VERIFY(FMain->focusWidget());
        QMenu* menu = FMain->PopupMenu1;
        if (how == "Menu") {
            QWidget* focus = FMain->focusWidget();
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                      focus->mapToGlobal(QPoint(0, 0)));
            QCoreApplication::sendEvent(focus, &request);
        } else if (how == "Shift+F10") {
            QTest::keyClick(FMain->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        } else {
            QTest::mouseClick(FMain, Qt::RightButton, {}, QPoint(200, 9));
        }
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->activeAction(), atFirst ? menu->actions().first() : nullptr);
        menu->close();
    }

    // Tab out of an edit whose text the Tab into it selected: the focus is
    // on the next control, and told, before the edit lets its selection go,
    // so that a screen reader does not say "text unselected" of the edit
    // the user leaves. Until a screen reader asks of the edit, it is as Qt
    // makes it.
    void leavingAnEditLetsItsSelectionGoAfterTheFocus_data() {
        QTest::addColumn<bool>("interval");
        QTest::newRow("interval") << true;
        QTest::newRow("skin file") << false;
    }
    void leavingAnEditLetsItsSelectionGoAfterTheFocus() {
        QFETCH(bool, interval);
        // Qt 6.4 tells the application of the focus change once the next
        // control has it, and a screen reader right after. Kept beyond the
        // program, whose end moves the focus too.
        QStringList order;
        TProgramFixture program;
        QVERIFY(program.Start());
        FOption->Show();
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        QLineEdit* edit = interval ? FOption->Edit1 : FOption->ESkin->Control();
        QVERIFY(QAccessible::queryAccessibleInterface(edit));
        FOption->Button1->setFocus(Qt::OtherFocusReason);
        edit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(!edit->text().isEmpty());
        QCOMPARE(edit->selectedText(), edit->text());
        connect(qApp, &QApplication::focusChanged, edit, [&] { order << "focus changed"; });
        connect(edit, &QLineEdit::selectionChanged, edit, [&] {
            if (!edit->hasSelectedText()) {
                order << "unselected";
            }
        });

        QTest::keyClick(edit, Qt::Key_Tab);
        QWidget* next = FOption->focusWidget();
        QVERIFY(next && next != edit);
        QTRY_VERIFY(!edit->hasSelectedText());
        QCOMPARE(order, QStringList({"focus changed", "unselected"}));
    }

    // Each edit is named by the caption that stands for it.
    void dialogNamesItsEdits() {
        TProgramFixture program;
        QVERIFY(program.Start());
        FOption->Show();
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(FOption);
        QCOMPARE(dialog->role(), QAccessible::Window);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("lumetta ver 2.0"));
        QAccessibleInterface* interval = QAccessible::queryAccessibleInterface(FOption->Edit1);
        QCOMPARE(interval->text(QAccessible::Name), QStringLiteral("監視周期"));
        // Said in their usual width, shown as written.
        QCOMPARE(interval->text(QAccessible::Description), QStringLiteral("ms"));
        QCOMPARE(FOption->Label2->text(), QStringLiteral("ｍｓ"));
        QAccessibleInterface* skin =
            QAccessible::queryAccessibleInterface(FOption->ESkin->Control());
        QCOMPARE(skin->text(QAccessible::Name), QStringLiteral("皮ファイル名の設定"));
    }

    // Each edit reads as the whole text it shows, its value, every line
    // and the text between any two offsets: the interval 1000 as "1000",
    // where the caret stands at its end and the whole is selected.
    void editsReadAsShown_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("interval") << "1000";
        QTest::newRow("largest interval") << "4294967295";
        QTest::newRow("one digit") << "0";
        QTest::newRow("skin path") << "/usr/share/lumetta/skins/sample.bmp";
        QTest::newRow("empty") << "";
    }
    void editsReadAsShown() {
        QFETCH(QString, text);
        TProgramFixture program;
        QVERIFY(program.Start());
        FOption->Show();
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        QTRY_VERIFY(FOption->Edit1->hasFocus());
        FOption->Edit1->setText(text);
        FOption->Edit1->selectAll();
        QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(FOption->Edit1);
        QCOMPARE(edit->role(), QAccessible::EditableText);
        QVERIFY(edit->state().editable);
        QVERIFY(edit->state().focused);
        QCOMPARE(edit->text(QAccessible::Value), text);
        QAccessibleTextInterface* lines = edit->textInterface();
        QVERIFY(lines);
        const int count = int(text.size());
        QCOMPARE(lines->characterCount(), count);
        QCOMPARE(lines->text(0, count), text);
        QCOMPARE(lines->cursorPosition(), count);
        int start = -1;
        int end = -1;
        QCOMPARE(lines->selectionCount(), count > 0 ? 1 : 0);
        if (count > 0) {
            lines->selection(0, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, count);
        }
        for (int offset = 0; offset <= count; ++offset) {
            for (const QAccessible::TextBoundaryType boundary :
                 {QAccessible::LineBoundary, QAccessible::ParagraphBoundary,
                  QAccessible::NoBoundary}) {
                QCOMPARE(lines->textAtOffset(offset, boundary, &start, &end), text);
                QCOMPARE(start, 0);
                QCOMPARE(end, count);
                QCOMPARE(lines->textBeforeOffset(offset, boundary, &start, &end), QString());
                QCOMPARE(lines->textAfterOffset(offset, boundary, &start, &end), QString());
            }
        }
        if (count > 0) {
            QCOMPARE(lines->textAtOffset(count - 1, QAccessible::CharBoundary, &start, &end),
                     text.right(1));
        }
        // One run of attributes over the whole text, as a screen reader reads
        // a text run by run.
        for (int offset = 0; offset <= count; ++offset) {
            QCOMPARE(lines->attributes(offset, &start, &end), QString());
            QCOMPARE(start, 0);
            QCOMPARE(end, count);
        }
        // The skin's file name in the same way.
        FOption->ESkin->SetText(text);
        QAccessibleInterface* skin =
            QAccessible::queryAccessibleInterface(FOption->ESkin->Control());
        QCOMPARE(skin->text(QAccessible::Value), text);
        QCOMPARE(
            skin->textInterface()->textAtOffset(count, QAccessible::LineBoundary, &start, &end),
            text);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
