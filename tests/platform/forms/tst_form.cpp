// SPDX-License-Identifier: MIT
// TForm's activation: OnActivate runs when the form becomes the program's
// active form, not when the focus comes back to it from a window that is no
// form. Its parts deferred to the first show. A close request that comes
// while a modal window blocks it.

#include "forms/Application.h"
#include "forms/Form.h"
#include "support/ScopedApplication.h"

#include <QDialog>
#include <QtTest>
#include <optional>

namespace {
void Activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// A form that counts how its deferred parts were made.
class TPartedForm : public TForm {
public:
    TPartedForm() {
        LoadPartsOnFirstShow([this] {
            ++Made;
            VisibleWhenMade = isVisible();
            SubstitutesWhenMade = QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック"));
            Part = new QWidget(this);
        });
    }
    int Made = 0;
    bool VisibleWhenMade = true;
    QStringList SubstitutesWhenMade;
    QWidget* Part = nullptr;
};
} // namespace

class TestForm : public QObject {
    Q_OBJECT

    std::optional<TScopedApplication> FApplication;

private slots:
    void init() { FApplication.emplace(); }
    void cleanup() { FApplication.reset(); }

    // The popup menu is the first text this program lays out: the Japanese
    // form fonts are mapped to installed ones just before it opens.
    void popupMenuOpensWithTheFormFonts() {
        const QString formFont = QStringLiteral("ＭＳ Ｐゴシック");
        QVERIFY(QFont::substitutes(formFont).isEmpty());
        TForm form;
        QMenu menu;
        menu.addAction(QStringLiteral("閉じる"));
        form.SetPopupMenu(&menu);
        Activate(&form);
        form.PopupAt(form.mapToGlobal(QPoint(1, 1)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QVERIFY(!QFont::substitutes(formFont).isEmpty());
        menu.close();
    }

    void onActivateWhenTheActiveFormChanges() {
        TForm strip;
        TForm dialog;
        QStringList seen;
        strip.OnActivate = [&](QObject* sender) {
            QCOMPARE(sender, &strip);
            seen << "strip";
        };
        dialog.OnActivate = [&](QObject*) { seen << "dialog"; };
        QWidget box;

        Activate(&strip);
        Activate(&dialog);
        QCOMPARE(seen, QStringList({"strip", "dialog"}));

        // A box, or a chooser, and back: the same form is still the active one.
        Activate(&box);
        Activate(&dialog);
        QCOMPARE(seen, QStringList({"strip", "dialog"}));

        // From the other form and back.
        Activate(&strip);
        Activate(&dialog);
        QCOMPARE(seen, QStringList({"strip", "dialog", "strip", "dialog"}));

        // Hidden and shown again, here after a box had the focus meanwhile.
        dialog.hide();
        Activate(&box);
        Activate(&dialog);
        QCOMPARE(seen, QStringList({"strip", "dialog", "strip", "dialog", "dialog"}));
    }

    // Made once, just before the first show, with the Japanese form fonts
    // mapped to installed ones; shown with the form, never made again.
    void partsAreMadeOnceBeforeTheFirstShow() {
        TPartedForm form;
        QCOMPARE(form.Made, 0);
        QVERIFY(form.findChildren<QWidget*>().isEmpty());
        Activate(&form);
        QCOMPARE(form.Made, 1);
        QVERIFY(!form.VisibleWhenMade);
        QVERIFY(!form.SubstitutesWhenMade.isEmpty());
        QVERIFY(form.Part->isVisible());
        form.hide();
        Activate(&form);
        form.MakeParts();
        QCOMPARE(form.Made, 1);
    }

    // Made on demand before any show, then not again at the show.
    void partsMadeOnDemandStayTheOnes() {
        TPartedForm form;
        form.MakeParts();
        QCOMPARE(form.Made, 1);
        QWidget* part = form.Part;
        Activate(&form);
        QCOMPARE(form.Made, 1);
        QCOMPARE(form.Part, part);
        QVERIFY(part->isVisible());
    }

    // A close request that came while a box blocked the form is carried out
    // through the close path once no box blocks it, after the box's own
    // handling; a form hidden meanwhile has nothing left to close.
    void closeRequestUnderABoxWaitsForTheBox_data() {
        QTest::addColumn<bool>("secondBox");
        QTest::addColumn<bool>("hiddenMeanwhile");
        QTest::addColumn<int>("closes");
        QTest::newRow("the box answered") << false << false << 1;
        QTest::newRow("another box at once") << true << false << 1;
        QTest::newRow("the form hidden meanwhile") << false << true << 0;
    }
    void closeRequestUnderABoxWaitsForTheBox() {
        QFETCH(bool, secondBox);
        QFETCH(bool, hiddenMeanwhile);
        QFETCH(int, closes);
        TForm form;
        int closed = 0;
        form.OnClose = [&](QObject*, TCloseAction&) { ++closed; };
        Activate(&form);
        QVERIFY(!form.BlockedByModalWindow());
        auto box = std::make_unique<QDialog>();
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        QVERIFY(form.BlockedByModalWindow());
        form.CloseRequestedWhileBlocked();
        if (hiddenMeanwhile) {
            form.hide();
        }
        box->hide();
        if (secondBox) {
            // Shown by the handler that showed the first, before the loop
            // comes back.
            box = std::make_unique<QDialog>();
            box->setWindowModality(Qt::ApplicationModal);
            box->show();
            QCoreApplication::sendPostedEvents();
            QCOMPARE(closed, 0);
            QVERIFY(form.isVisible());
            box->hide();
        }
        QCOMPARE(closed, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(closed, closes);
        QVERIFY(!form.isVisible());
        // Carried out once.
        Activate(&form);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(closed, closes);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestForm)
#include "tst_form.moc"
