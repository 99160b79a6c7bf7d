// TForm's activation: OnActivate runs when the form becomes the program's
// active form, not when the focus comes back to it from a window that is no
// form.

#include "forms/Application.h"
#include "forms/Form.h"

#include <QtTest>

namespace {
void Activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}
} // namespace

class TestForm : public QObject {
    Q_OBJECT

    std::unique_ptr<TApplication> FApplication;

private slots:
    void init() { FApplication = std::make_unique<TApplication>(); }
    void cleanup() { FApplication.reset(); }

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
};

QTEST_MAIN(TestForm)
#include "tst_form.moc"
