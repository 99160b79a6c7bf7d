// SPDX-License-Identifier: MIT
// The options dialog TFOption and its skin loading, on Qt's offscreen
// platform with the program set up as the entry point does: its handlers, the
// file chooser, and what a skin does to the monitor window's background and
// digit labels, compared pixel by pixel. What it reads at start is tested with
// the rest of the settings (tst_settings).

#include "ProgramFixture.h"
#include "UMain.h"
#include "UOption.h"
#include "core/Exception.h"
#include "support/Files.h"
#include "support/SettingsFile.h"
#include "support/SkinPictures.h"
#include "support/SocketFile.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace SkinPictures;

namespace {

const QString MissingFile = QStringLiteral("指定されたファイルは存在しません。");
const QString InvalidBitmap = QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です");
// The labels' captions while a skin is looked at: every glyph shows once.
const QByteArray UsageCaption = "0123";
const QByteArray FreeCaption = "456789,.";

// The dialog's control of that designer's name, from the form's own list;
// nullptr when it has none.
QWidget* DialogControl(const QString& name) {
    for (const TFOption::TControl& control : FOption->Controls()) {
        if (control.Name == name) {
            return control.Widget;
        }
    }
    return nullptr;
}

// The monitor window as it shows. A label sizes itself while it paints, so
// the second paint is the one that counts.
QImage Rendered() {
    FMain->grab();
    QCoreApplication::processEvents();
    return FMain->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What a skin takes part in: the background picture, each figure label's
// glyph picture and glyph cell, and the window as it shows.
struct TStripState {
    QImage Background;
    QList<QImage> Glyphs;
    QList<QSize> Cells;
    QImage Window;

    static TStripState Now() {
        TStripState state{FMain->Image1->Picture()->Bitmap()->Image(), {}, {}, Rendered()};
        for (const TBitmapLabel* label : FMain->FigureLabels()) {
            state.Glyphs << label->BaseBitmap()->Image();
            state.Cells << QSize(label->GlyphWidth(), label->GlyphHeight());
        }
        return state;
    }
    bool operator==(const TStripState&) const = default;
};

// The window after a skin: its background band, and each shown figure label
// (the processor usage at x 30, the free memory at x 104) drawing its
// caption with the skin's glyph cells, in the order they lie on each other.
QImage ExpectedWindow(const QImage& skin) {
    QImage window = Background(skin);
    for (const TBitmapLabel* label : FMain->FigureLabels()) {
        if (!label->Visible()) {
            continue;
        }
        const QImage row = Row(skin, label->Caption().toLatin1());
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < row.width() && label->x() + x < window.width(); ++x) {
                window.setPixel(label->x() + x, y, row.pixel(x, y));
            }
        }
    }
    return window;
}

// Compares the strip with what the skin must give; the message names the
// first pixel that differs.
QString SkinMismatch(const QImage& skin) {
    const TStripState now = TStripState::Now();
    if (now.Background != Background(skin)) {
        return QStringLiteral("the background is not the skin's band");
    }
    if (std::any_of(now.Glyphs.begin(), now.Glyphs.end(),
                    [&](const QImage& glyphs) { return glyphs != skin; })) {
        return QStringLiteral("a label's glyph picture is not the skin");
    }
    if (std::any_of(now.Cells.begin(), now.Cells.end(),
                    [](const QSize& cell) { return cell != QSize(9, 18); })) {
        return QStringLiteral("a label's glyph cell changed");
    }
    const QImage expected = ExpectedWindow(skin);
    if (now.Window.size() != expected.size()) {
        return QStringLiteral("the window is %1 by %2")
            .arg(now.Window.width())
            .arg(now.Window.height());
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (now.Window.pixel(x, y) != expected.pixel(x, y)) {
                return QStringLiteral("window pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(now.Window.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
            }
        }
    }
    return {};
}

// Answers the file chooser once it shows: types a name into its file name
// field and presses Enter, or presses Escape when the name is empty. Looks
// first, so that a test can see what the chooser offers.
void AnswerChooser(const QString& name, std::function<void(QFileDialog*)> look = {}) {
    auto* poll = new QTimer(FOption);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, look] {
        QFileDialog* chooser = FOption->OpenDialog1;
        if (!chooser || !chooser->isVisible()) {
            return;
        }
        poll->deleteLater();
        poll->stop();
        if (look) {
            look(chooser);
        }
        auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Escape);
            return;
        }
        field->setText(name);
        QTest::keyClick(field, Qt::Key_Return);
    });
    poll->start(10);
}

} // namespace

class TestUOption : public QObject {
    Q_OBJECT

    // The skins and other files of a test, and the process's current folder
    // while it runs.
    std::unique_ptr<QTemporaryDir> FFiles;
    QString FOldCurrent;

    QString FilePath(const QString& name) const { return FFiles->filePath(name); }

    QImage SavedSkin(const QString& name, QSize size, quint32 seed = 1) {
        const QImage skin = Noise(size, seed);
        if (!skin.save(FilePath(name), "BMP")) {
            qFatal("cannot write %s", qPrintable(FilePath(name)));
        }
        return skin;
    }

    // Stops the sampling and gives the labels captions that show every glyph.
    static void HoldCaptions() {
        FMain->Timer1->SetEnabled(false);
        FMain->BLRIREzura->SetCaption(QString::fromLatin1(UsageCaption));
        FMain->BLFreePhysical->SetCaption(QString::fromLatin1(FreeCaption));
    }

    static void ShowDialog() {
        FOption->Show();
        QVERIFY(QTest::qWaitForWindowActive(FOption));
    }

private slots:
    void init() {
        FFiles = std::make_unique<QTemporaryDir>();
        FOldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(FFiles->path()));
    }
    void cleanup() {
        QDir::setCurrent(FOldCurrent);
        FFiles.reset();
    }

    void dialogIsBuiltAsItsFormSaysAndStartsHidden() {
        TProgramFixture program;
        QVERIFY(program.Start());
        QVERIFY(!FOption->isVisible());
        QCOMPARE(FOption->Caption(), QStringLiteral("lumetta ver 2.0"));
        QCOMPARE(FOption->size(), TFOption::ClientSize);
        QCOMPARE(FOption->minimumSize(), TFOption::ClientSize);
        QCOMPARE(FOption->maximumSize(), TFOption::ClientSize);
        QCOMPARE(FOption->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(FOption->font().pixelSize(), 12);
        QCOMPARE(FOption->windowIcon().pixmap(32, 32).toImage(),
                 FMain->windowIcon().pixmap(32, 32).toImage());
        // Its controls come with its first show; the skin settings are there
        // before, and the controls take what was set meanwhile.
        QVERIFY(FOption->findChildren<QWidget*>().isEmpty());
        QVERIFY(!FOption->Edit1);
        FOption->ESkin->SetText(QStringLiteral("set before.bmp"));
        FOption->CBSkin->SetChecked(true);

        ShowDialog();
        QCOMPARE(FOption->ESkin->Control()->text(), QStringLiteral("set before.bmp"));
        QVERIFY(FOption->CBSkin->Control()->isChecked());
        FOption->ESkin->Control()->setText(QStringLiteral("typed.bmp"));
        FOption->CBSkin->Control()->click();
        QCOMPARE(FOption->ESkin->Text(), QStringLiteral("typed.bmp"));
        QVERIFY(!FOption->CBSkin->Checked());
        const Qt::WindowFlags flags = FOption->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(FOption->Edit1->hasFocus());
    }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label1") << "Label1" << QRect(16, 16, 48, 12) << "監視周期";
        QTest::newRow("Label2") << "Label2" << QRect(152, 16, 18, 12) << "ｍｓ";
        QTest::newRow("GBSkin") << "GBSkin" << QRect(8, 72, 249, 73) << "皮ファイル名の設定";
        // Made as the dialog shows, which puts the interval in force there.
        QTest::newRow("Edit1") << "Edit1" << QRect(80, 13, 65, 20) << "1000";
        QTest::newRow("Button1") << "Button1" << QRect(184, 8, 73, 25) << "変更";
        QTest::newRow("Button2") << "Button2" << QRect(184, 40, 73, 25) << "キャンセル";
        QTest::newRow("ESkin") << "ESkin" << QRect(16, 88, 233, 20) << "none";
        QTest::newRow("CBSkin") << "CBSkin" << QRect(8, 48, 169, 17)
                                << "皮(Skin)を自動的に読み込む";
        QTest::newRow("BRef") << "BRef" << QRect(176, 112, 73, 25) << "参照";
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        QFETCH(QString, text);
        TProgramFixture program;
        QVERIFY(program.Start());
        ShowDialog();
        QWidget* control = DialogControl(name);
        QVERIFY2(control, qPrintable(name));
        // All are the form's own children, none is the group box's.
        QCOMPARE(control->parentWidget(), FOption);
        QCOMPARE(control->geometry(), bounds);
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            shown = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            shown = button->text();
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            shown = edit->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            shown = group->title();
        }
        QCOMPARE(shown, text);
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            // No default button: the dialog itself gives Enter its meaning,
            // and a button that has the focus takes Enter as Space.
            QVERIFY(!button->isDefault());
            QVERIFY(button->autoDefault());
        }
    }

    void tabOrder() {
        TProgramFixture program;
        QVERIFY(program.Start());
        ShowDialog();
        QList<QWidget*> order;
        QWidget* widget = FOption->Edit1;
        do {
            if (widget->window() == FOption && widget->focusPolicy() & Qt::TabFocus) {
                order << widget;
            }
            widget = widget->nextInFocusChain();
        } while (widget != FOption->Edit1);
        // The form's controls that take the focus, in the form's order.
        QList<QWidget*> expected;
        for (const TFOption::TControl& control : FOption->Controls()) {
            if (control.Widget->focusPolicy() & Qt::TabFocus) {
                expected << control.Widget;
            }
        }
        QCOMPARE(expected.first(), FOption->Edit1);
        QCOMPARE(order, expected);
        QVERIFY(!(FOption->GBSkin->focusPolicy() & Qt::TabFocus));
    }

    void fileChooserSetUp() {
        TProgramFixture program;
        QVERIFY(program.Start());
        // Nothing of the chooser exists before the browse button is pressed.
        QVERIFY(!FOption->OpenDialog1);
        QVERIFY(!FOption->findChild<QFileDialog*>());
        ShowDialog();
        AnswerChooser(QString());
        FOption->BRef->click();
        QFileDialog* chooser = FOption->OpenDialog1;
        QVERIFY(chooser);
        QVERIFY(chooser->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptOpen);
        // Names that do not exist are taken as well.
        QCOMPARE(chooser->fileMode(), QFileDialog::AnyFile);
        QCOMPARE(chooser->nameFilters(),
                 QStringList({QStringLiteral("bitmap (*.bmp)"), QStringLiteral("all files (*)")}));
        QCOMPARE(chooser->selectedNameFilter(), QStringLiteral("bitmap (*.bmp)"));
        QCOMPARE(chooser->directory().absolutePath(), QDir(FFiles->path()).absolutePath());
        auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        QVERIFY(!field->completer());
    }

    // ApplySkin with ESkin naming various things, in a current folder of
    // the test's own.
    void applySkin_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("box");
        const QSize none;
        QTest::newRow("missing file") << "absent.bmp"
                                      << "" << none << "" << MissingFile;
        QTest::newRow("folder") << "folder.bmp"
                                << "folder" << none
                                << QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg("folder.bmp") << "";
        QTest::newRow("empty name") << ""
                                    << "" << none << "" << MissingFile;
        QTest::newRow("none") << "none"
                              << "" << none << "" << MissingFile;
        QTest::newRow("a file called none") << "none"
                                            << "picture" << QSize(210, 36) << ""
                                            << "";
        QTest::newRow("relative name") << "skin.bmp"
                                       << "picture" << QSize(210, 36) << ""
                                       << "";
        QTest::newRow("text file named .bmp") << "text.bmp"
                                              << "text" << none << InvalidBitmap << "";
        QTest::newRow("truncated BMP") << "cut.bmp"
                                       << "truncated" << none << InvalidBitmap << "";
        QTest::newRow("file that cannot be opened (a socket)")
            << "locked.bmp"
            << "unopenable" << none << QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg("locked.bmp")
            << "";
        QTest::newRow("210x36") << "skin.bmp"
                                << "picture" << QSize(210, 36) << ""
                                << "";
        QTest::newRow("400x60: its top-left 210x36") << "big.bmp"
                                                     << "picture" << QSize(400, 60) << ""
                                                     << "";
        QTest::newRow("100x20: blue where it has no pixels") << "small.bmp"
                                                             << "picture" << QSize(100, 20) << ""
                                                             << "";
        QTest::newRow("210x10: no background band, glyphs cut short")
            << "flat.bmp"
            << "picture" << QSize(210, 10) << ""
            << "";
    }
    void applySkin() {
        QFETCH(QString, fileName);
        QFETCH(QString, content);
        QFETCH(QSize, size);
        QFETCH(QString, error);
        QFETCH(QString, box);
        QImage skin;
        if (content == "picture") {
            skin = SavedSkin(fileName, size);
        } else if (content == "folder") {
            QVERIFY(QDir().mkdir(FilePath(fileName)));
        } else if (content == "text") {
            QVERIFY(WriteFileBytes(FilePath(fileName), "BM is not enough\n"));
        } else if (content == "truncated") {
            SavedSkin(fileName, QSize(210, 36));
            QVERIFY(QFile::resize(FilePath(fileName), QFileInfo(FilePath(fileName)).size() / 2));
        } else if (content == "unopenable") {
            QVERIFY(MakeSocketFile(FilePath(fileName)));
        }
        TProgramFixture program;
        QVERIFY(program.Start());
        HoldCaptions();
        const TStripState before = TStripState::Now();
        FOption->ESkin->SetText(fileName);

        QString raised;
        try {
            FOption->ApplySkin();
        } catch (const Exception& e) {
            raised = e.Message();
        }

        QCOMPARE(raised, error);
        QCOMPARE(program.BoxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(FOption->ESkin->Text(), fileName);
        if (skin.isNull()) {
            QVERIFY(TStripState::Now() == before);
        } else {
            const QString mismatch = SkinMismatch(skin);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
    }

    void bigSkinShowsAsItsTopLeftPart() {
        const QImage big = SavedSkin("big.bmp", QSize(400, 60));
        big.copy(0, 0, 210, 36).save(FilePath("part.bmp"), "BMP");
        TProgramFixture program;
        QVERIFY(program.Start());
        HoldCaptions();
        FOption->ESkin->SetText(FilePath("part.bmp"));
        FOption->ApplySkin();
        const QImage part = Rendered();
        FOption->ESkin->SetText(FilePath("big.bmp"));
        FOption->ApplySkin();
        QCOMPARE(Rendered(), part);
    }

    void applyingTwiceEqualsOnce() {
        SavedSkin("skin.bmp", QSize(210, 36));
        TProgramFixture program;
        QVERIFY(program.Start());
        HoldCaptions();
        FOption->ESkin->SetText(FilePath("skin.bmp"));
        FOption->ApplySkin();
        const TStripState once = TStripState::Now();
        FOption->ApplySkin();
        QVERIFY(TStripState::Now() == once);
        QCOMPARE(program.BoxTexts(), QStringList());
    }

    // A failed load after a skin leaves that skin, not the shipped artwork.
    void failedLoadKeepsTheSkinShown() {
        const QImage skin = SavedSkin("skin.bmp", QSize(210, 36));
        QVERIFY(WriteFileBytes(FilePath("text.bmp"), "plain text\n"));
        TProgramFixture program;
        QVERIFY(program.Start());
        HoldCaptions();
        FOption->ESkin->SetText(FilePath("skin.bmp"));
        FOption->ApplySkin();
        FOption->ESkin->SetText(FilePath("text.bmp"));
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, FOption->ApplySkin());
        const QString mismatch = SkinMismatch(skin);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void showingRunsFormActivate() {
        TProgramFixture program;
        QVERIFY(program.Start());
        ShowDialog();
        QCOMPARE(FOption->Edit1->text(), QStringLiteral("1000"));
        QCOMPARE(FOption->Left(), 320);
        QCOMPARE(FOption->Top(), 338);
        QCOMPARE(FOption->frameGeometry().topLeft(), QPoint(320, 338));
    }

    void formActivate_data() {
        QTest::addColumn<quint32>("interval");
        QTest::addColumn<QPoint>("strip");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("first start") << 1000u << QPoint(320, 320) << "1000" << QPoint(320, 338);
        QTest::newRow("another interval, strip moved")
            << 250u << QPoint(100, 50) << "250" << QPoint(100, 68);
        QTest::newRow("stopped") << 0u << QPoint(0, 0) << "0" << QPoint(0, 18);
        // Where the place under the strip is not all on the strip's screen
        // (800 by 800 here), the dialog opens above the strip when its
        // height does not fit below, and shifts left as far as it must.
        const int right = 800 - TFOption::ClientSize.width();
        const int bottom = 800 - TFOption::ClientSize.height();
        QTest::newRow("fits exactly at the corner")
            << 1000u << QPoint(right, bottom - 18) << "1000" << QPoint(right, bottom);
        QTest::newRow("near the bottom-right corner")
            << 1000u << QPoint(700, 790) << "1000"
            << QPoint(right, 790 - TFOption::ClientSize.height());
        QTest::newRow("near the right edge")
            << 1000u << QPoint(650, 100) << "1000" << QPoint(right, 118);
        QTest::newRow("unsigned, strip off the screen")
            << 4294967295u << QPoint(-50, 900) << "4294967295" << QPoint(0, bottom);
    }
    void formActivate() {
        QFETCH(quint32, interval);
        QFETCH(QPoint, strip);
        QFETCH(QString, text);
        QFETCH(QPoint, place);
        TProgramFixture program;
        QVERIFY(program.Start());
        FOption->MakeParts();
        FMain->Timer1->SetInterval(interval);
        FMain->SetLeft(strip.x());
        FMain->SetTop(strip.y());
        // Typed but never applied: the next activation replaces it.
        FOption->Edit1->setText(QStringLiteral("777"));

        FOption->FormActivate(FOption);

        QCOMPARE(FOption->Edit1->text(), text);
        QCOMPARE(QPoint(FOption->Left(), FOption->Top()), place);
    }

    // The form's font is a Japanese proportional Gothic, and every caption
    // fits its control at the form's sizes, in Japanese and in English. ctest
    // runs this at scale factors 1 and 2.
    void captionsFitTheirControls_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        // Every language the program speaks, a translation added later too.
        for (const QString& language : ProgramLanguages()) {
            for (const char* name :
                 {"Label1", "Label2", "GBSkin", "CBSkin", "Button1", "Button2", "BRef"}) {
                QTest::addRow("%s %s", qPrintable(language), name) << language << name;
            }
        }
    }
    void captionsFitTheirControls() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        TProgramFixture program;
        program.SetLanguage(language);
        QVERIFY(program.Start());
        ShowDialog();
        const QFontInfo font(FOption->font());
        QVERIFY2(QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Japanese),
                 qPrintable(font.family()));
        QVERIFY2(!QFontDatabase::isFixedPitch(font.family()), qPrintable(font.family()));

        QWidget* control = DialogControl(name);
        QVERIFY(control);
        // The room for the text: a label's contents, or what the style
        // leaves a check box or button beside its indicator and frame.
        QString text;
        int room = 0;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
            room = label->contentsRect().width();
        } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = text = frame->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.lineWidth = 1;
            // The title's room: the frame's width less the style's margins
            // on both sides of the title.
            const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxLabel, frame);
            room = frame->width() - 2 * label.left();
        } else {
            auto* button = qobject_cast<QAbstractButton*>(control);
            QVERIFY(button);
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text = button->text();
            const QStyle::SubElement contents = qobject_cast<QCheckBox*>(button)
                                                    ? QStyle::SE_CheckBoxContents
                                                    : QStyle::SE_PushButtonContents;
            room = button->style()->subElementRect(contents, &option, button).width();
        }
        const int width = control->fontMetrics().horizontalAdvance(text);
        QVERIFY2(width <= room,
                 qPrintable(QStringLiteral("%1 needs %2 of %3").arg(text).arg(width).arg(room)));
    }

    // The menu's command, and the strip's handler that no control is bound
    // to, show the dialog; when it is open already they bring it to the
    // front, which activates it again.
    void optionCommand_data() {
        QTest::addColumn<bool>("menuItem");
        QTest::newRow("optionClick") << true;
        QTest::newRow("BOptionClick") << false;
    }
    void optionCommand() {
        QFETCH(bool, menuItem);
        TProgramFixture program;
        QVERIFY(program.Start());
        const auto command = [&] {
            if (menuItem) {
                FMain->optionClick(FMain->option);
            } else {
                FMain->BOptionClick(FMain);
            }
        };
        FMain->show();
        QVERIFY(QTest::qWaitForWindowActive(FMain));

        command();
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        QCOMPARE(FOption->Edit1->text(), QStringLiteral("1000"));

        FOption->Edit1->setText(QStringLiteral("777"));
        FMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FMain));
        command();
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        QVERIFY(FOption->isVisible());
        QCOMPARE(FOption->Edit1->text(), QStringLiteral("1000"));
    }

    void button1Click_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("interval");
        QTest::addColumn<QString>("error");
        QTest::newRow("500") << "500" << 500u << "";
        QTest::newRow("0 stops the sampling") << "0" << 0u << "";
        QTest::newRow("-1 as unsigned") << "-1" << 4294967295u << "";
        QTest::newRow("leading blanks") << "  42" << 42u << "";
        QTest::newRow("letters") << "abc" << 1000u << "'abc' は整数ではありません.";
        QTest::newRow("decimal fraction") << "1.5" << 1000u << "'1.5' は整数ではありません.";
        QTest::newRow("empty") << "" << 1000u << "'' は整数ではありません.";
        QTest::newRow("trailing blank") << "500 " << 1000u << "'500 ' は整数ではありません.";
        QTest::newRow("beyond 32 bits")
            << "2147483648" << 1000u << "'2147483648' は整数ではありません.";
    }
    void button1Click() {
        QFETCH(QString, text);
        QFETCH(quint32, interval);
        QFETCH(QString, error);
        TProgramFixture program;
        QVERIFY(program.Start());
        ShowDialog();
        FOption->Edit1->setText(text);

        FOption->Button1->click();

        QCOMPARE(FMain->Timer1->Interval(), interval);
        QCOMPARE(FMain->Timer1->Running(), interval != 0);
        QCOMPARE(FOption->isVisible(), !error.isEmpty());
        QCOMPARE(FOption->Edit1->text(), text);
        QCOMPARE(program.BoxTexts(), error.isEmpty() ? QStringList() : QStringList{error});
        if (!error.isEmpty()) {
            QCOMPARE(program.Boxes.constFirst().Kind, TMessageBoxKind::Error);
            QCOMPARE(program.Boxes.constFirst().Caption, Application->Title());
        }
    }

    void zeroStopsTheSamplingUntilANonZeroInterval() {
        TProgramFixture program;
        QVERIFY(program.Start());
        ShowDialog();
        FOption->Edit1->setText(QStringLiteral("0"));
        FOption->Button1->click();
        QVERIFY(!FMain->Timer1->Running());
        FMain->BLRIREzura->SetCaption(QStringLiteral("9"));
        ShowDialog();
        FOption->Edit1->setText(QStringLiteral("20"));
        FOption->Button1->click();
        QVERIFY(FMain->Timer1->Running());
        // The sampling runs again: the fixture's counters stand still, so
        // each tick repeats the usage since boot.
        QTRY_COMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("40"));
    }

    void edit1KeyUp_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("applies");
        const Qt::KeyboardModifiers none;
        QTest::newRow("Enter") << Qt::Key_Return << none << true;
        QTest::newRow("Enter of the keypad") << Qt::Key_Enter << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift+Enter")
            << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+Enter")
            << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("a digit") << Qt::Key_5 << none << false;
        QTest::newRow("Tab") << Qt::Key_Tab << none << false;
    }
    void edit1KeyUp() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, applies);
        TProgramFixture program;
        QVERIFY(program.Start());
        ShowDialog();
        FOption->Edit1->setText(QStringLiteral("500"));
        QSignalSpy clicks(FOption->Button1, &QPushButton::clicked);

        QTest::keyClick(FOption->Edit1, key, modifiers);

        // Enter clicks the button itself, as a mouse click would.
        QCOMPARE(clicks.size(), applies ? 1 : 0);
        QCOMPARE(FMain->Timer1->Interval(), applies ? 500u : 1000u);
        QCOMPARE(FOption->isVisible(), !applies);
    }

    // The keys of every desktop dialog: Enter applies from anywhere but a
    // button, which takes it itself, and Escape cancels, from any control.
    void dialogKeys_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("applies");
        QTest::newRow("Enter on the check box") << "CBSkin" << Qt::Key_Return << true;
        QTest::newRow("Enter of the keypad on the skin's file name")
            << "ESkin" << Qt::Key_Enter << true;
        QTest::newRow("Enter on 変更") << "Button1" << Qt::Key_Return << true;
        QTest::newRow("Enter on キャンセル") << "Button2" << Qt::Key_Return << false;
        QTest::newRow("Escape in the interval") << "Edit1" << Qt::Key_Escape << false;
        QTest::newRow("Escape on the check box") << "CBSkin" << Qt::Key_Escape << false;
        QTest::newRow("Escape on 変更") << "Button1" << Qt::Key_Escape << false;
    }
    void dialogKeys() {
        QFETCH(QString, control);
        QFETCH(Qt::Key, key);
        QFETCH(bool, applies);
        TProgramFixture program;
        QVERIFY(program.Start());
        ShowDialog();
        FOption->Edit1->setText(QStringLiteral("500"));
        QWidget* focused = DialogControl(control);
        QVERIFY2(focused, qPrintable(control));
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());

        QTest::keyClick(focused, key);

        QCOMPARE(FMain->Timer1->Interval(), applies ? 500u : 1000u);
        QVERIFY(!FOption->isVisible());
        QCOMPARE(FOption->CBSkin->Checked(), false);
    }

    // Each opening puts the focus on the interval, whichever control had it
    // when the dialog was closed, with the interval in force already shown.
    void eachOpeningFocusesTheInterval() {
        TProgramFixture program;
        QVERIFY(program.Start());
        ShowDialog();
        QTRY_VERIFY(FOption->Edit1->hasFocus());
        FOption->Button2->setFocus();
        QTRY_VERIFY(FOption->Button2->hasFocus());
        FOption->Edit1->setText(QStringLiteral("750"));
        FOption->Button2->click();
        QVERIFY(!FOption->isVisible());

        FOption->Show();
        QCOMPARE(FOption->Edit1->text(), QStringLiteral("1000"));
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        // The control that takes the focus as the window is activated (Qt's
        // offscreen platform activates a window shown again only in part).
        QCOMPARE(FOption->focusWidget(), FOption->Edit1);
    }

    // The Enter that chose the menu command is let go in Edit1 once the
    // dialog has the focus: that release alone applies nothing.
    void enterPressedElsewhereAndReleasedInEdit1() {
        TProgramFixture program;
        QVERIFY(program.Start());
        ShowDialog();
        QTest::keyRelease(FOption->Edit1, Qt::Key_Return);
        QVERIFY(FOption->isVisible());
        QCOMPARE(FMain->Timer1->Interval(), 1000u);
    }

    // Cancel and the close box hide the dialog and undo nothing.
    void closing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("キャンセル") << false;
        QTest::newRow("close box") << true;
    }
    void closing() {
        QFETCH(bool, closeBox);
        const QImage skin = SavedSkin("skin.bmp", QSize(210, 36));
        TProgramFixture program;
        QVERIFY(program.Start());
        HoldCaptions();
        ShowDialog();
        AnswerChooser(FilePath("skin.bmp"));
        FOption->BRef->click();
        FOption->CBSkin->SetChecked(true);
        FOption->Edit1->setText(QStringLiteral("777"));

        if (closeBox) {
            FOption->close();
        } else {
            FOption->Button2->click();
        }

        QVERIFY(!FOption->isVisible());
        QCOMPARE(FMain->Timer1->Interval(), 1000u);
        QCOMPARE(FOption->ESkin->Text(), FilePath("skin.bmp"));
        QVERIFY(FOption->CBSkin->Checked());
        const QString mismatch = SkinMismatch(skin);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(program.BoxTexts(), QStringList());
    }

    // 参照: what the chooser's answer does. An empty answer cancels it.
    void bRefClick_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("skinned");
        QTest::addColumn<QString>("box");
        QTest::newRow("cancelled") << ""
                                   << "none" << false << "";
        QTest::newRow("a skin") << "<dir>/skin.bmp"
                                << "<dir>/skin.bmp" << true << "";
        QTest::newRow("a name typed relative to the folder shown")
            << "skin.bmp"
            << "<dir>/skin.bmp" << true << "";
        QTest::newRow("a file of any name, from all files") << "<dir>/skin"
                                                            << "<dir>/skin" << true << "";
        QTest::newRow("a name that does not exist") << "<dir>/nothing.bmp"
                                                    << "<dir>/nothing.bmp" << false << MissingFile;
        QTest::newRow("a text file named .bmp") << "<dir>/text.bmp"
                                                << "<dir>/text.bmp" << false << InvalidBitmap + ".";
    }
    void bRefClick() {
        QFETCH(QString, answer);
        QFETCH(QString, fileName);
        QFETCH(bool, skinned);
        QFETCH(QString, box);
        answer.replace("<dir>", FFiles->path());
        fileName.replace("<dir>", FFiles->path());
        const QImage skin = SavedSkin("skin.bmp", QSize(210, 36));
        QVERIFY(QFile::copy(FilePath("skin.bmp"), FilePath("skin")));
        QVERIFY(WriteFileBytes(FilePath("text.bmp"), "plain text\n"));
        TProgramFixture program;
        QVERIFY(program.Start());
        HoldCaptions();
        ShowDialog();
        const TStripState before = TStripState::Now();
        FOption->Edit1->setText(QStringLiteral("777"));

        AnswerChooser(answer);
        FOption->BRef->click();

        QVERIFY(!FOption->OpenDialog1->isVisible());
        // The dialog has the focus back, and coming back from the chooser
        // is no activation: Edit1 keeps what was typed.
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        QCOMPARE(FOption->Edit1->text(), QStringLiteral("777"));
        QCOMPARE(FOption->ESkin->Text(), fileName);
        QCOMPARE(program.BoxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        if (skinned) {
            const QString mismatch = SkinMismatch(skin);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        } else {
            QVERIFY(TStripState::Now() == before);
        }
    }

    // The same chooser every time: it offers the file chosen last, in its
    // folder, whatever ESkin says meanwhile.
    void chooserOffersTheLastChoiceAgain() {
        QVERIFY(QDir().mkdir(FilePath("skins")));
        const QImage skin = SavedSkin("skins/skin.bmp", QSize(210, 36));
        TProgramFixture program;
        QVERIFY(program.Start());
        HoldCaptions();
        ShowDialog();
        AnswerChooser(FilePath("skins/skin.bmp"));
        FOption->BRef->click();
        FOption->ESkin->SetText(QStringLiteral("elsewhere.bmp"));

        QString offeredFolder;
        QString offeredName;
        AnswerChooser(QString(), [&](QFileDialog* chooser) {
            offeredFolder = chooser->directory().absolutePath();
            offeredName = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        });
        FOption->BRef->click();

        QCOMPARE(offeredFolder, QDir(FilePath("skins")).absolutePath());
        QCOMPARE(offeredName, QStringLiteral("skin.bmp"));
        QCOMPARE(FOption->ESkin->Text(), QStringLiteral("elsewhere.bmp"));
    }

    void skinSettingsAreStoredAtClose() {
        SavedSkin("skin.bmp", QSize(210, 36));
        TProgramFixture program;
        QVERIFY(program.Start());
        HoldCaptions();
        ShowDialog();
        AnswerChooser(FilePath("skin.bmp"));
        FOption->BRef->click();
        FOption->CBSkin->SetChecked(true);
        FOption->Button2->click();

        FMain->Close();

        const QByteArray hive = program.Config().ReadHive();
        QVERIFY2(hive.contains("\"UseSkin\"=dword:00000001\n"), hive.constData());
        QVERIFY2(hive.contains(SettingsFile::Value("SkinFileName",
                                                   SettingsFile::String(FilePath("skin.bmp"))) +
                               "\n"),
                 hive.constData());
    }
};

QTEST_MAIN(TestUOption)
#include "tst_uoption.moc"
