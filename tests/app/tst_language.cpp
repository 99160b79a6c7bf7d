// SPDX-License-Identifier: MIT
// The program in the user's language, on Qt's offscreen platform: every text
// the user can meet, as written in Japanese and as the English translation
// has it, the error boxes included, and which language a user's UI languages
// choose among the translations the program carries.

#include "ProgramFixture.h"
#include "ProgramTranslations.h"
#include "Settings.h"
#include "UMain.h"
#include "UOption.h"
#include "core/Exception.h"
#include "registry/HiveText.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// The text the user meets at one place of the program.
QString TextAt(const QString& place) {
    // Each place maps to a function, not to a text, so building the map touches no window. FMain
    // and FOption are read when the chosen function runs, and by then the program must have
    // started.
    const QMap<QString, std::function<QString()>> texts{
        {"CPU hint", [] { return FMain->BLRIREzura->Hint(); }},
        {"memory hint", [] { return FMain->BLFreePhysical->Hint(); }},
        {"CPU unit", [] { return FMain->BLRIREzura->accessibleDescription(); }},
        {"memory unit", [] { return FMain->BLFreePhysical->accessibleDescription(); }},
        {"menu option", [] { return FMain->option->text(); }},
        {"menu ontop", [] { return FMain->ontop->text(); }},
        {"menu close", [] { return FMain->close->text(); }},
        {"dialog caption", [] { return FOption->Caption(); }},
        {"Label1", [] { return FOption->Label1->text(); }},
        {"Label2", [] { return FOption->Label2->text(); }},
        {"GBSkin", [] { return FOption->GBSkin->title(); }},
        {"Button1", [] { return FOption->Button1->text(); }},
        {"Button2", [] { return FOption->Button2->text(); }},
        {"CBSkin", [] { return FOption->CBSkin->Control()->text(); }},
        {"BRef", [] { return FOption->BRef->text(); }},
    };
    // A place that is not in the map gives an empty std::function, and calling that throws
    // std::bad_function_call. The names in everyText_data() therefore have to match the keys above
    // exactly.
    return texts.value(place)();
}
} // namespace

// Tests that look at windows set the language before Start(), so the windows are made with it in
// force, and then show the options dialog and wait until it is active. The texts of exceptions and
// of parse faults need the fixture and its language but no started program, and programLanguage()
// needs neither.
class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void everyText_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("text");
        // Place, Japanese and English. The loop below makes two rows of each entry, so 15 places
        // give 30 tests, named like "ja CPU hint" and "en CPU hint". The dialog caption is the
        // same in both languages.
        const QList<std::tuple<const char*, const char*, const char*>> texts{
            {"CPU hint", "ＣＰＵ使用率", "CPU usage"},
            {"memory hint", "空き物理メモリー", "Free physical memory"},
            {"CPU unit", "％", "%"},
            {"memory unit", "ページ", "pages"},
            {"menu option", "オプション", "Options"},
            {"menu ontop", "常に表示する", "Always on top"},
            {"menu close", "閉じる", "Close"},
            {"dialog caption", "lumetta ver 2.0", "lumetta ver 2.0"},
            {"Label1", "監視周期", "Interval"},
            {"Label2", "ｍｓ", "ms"},
            {"GBSkin", "皮ファイル名の設定", "Skin file"},
            {"Button1", "変更", "OK"},
            {"Button2", "キャンセル", "Cancel"},
            {"CBSkin", "皮(Skin)を自動的に読み込む", "Load the skin at each start"},
            {"BRef", "参照", "Browse..."},
        };
        for (const auto& [place, japanese, english] : texts) {
            QTest::addRow("ja %s", place) << "ja" << place << QString::fromUtf8(japanese);
            QTest::addRow("en %s", place) << "en" << place << QString::fromUtf8(english);
        }
    }
    void everyText() {
        QFETCH(QString, language);
        QFETCH(QString, place);
        QFETCH(QString, text);
        TProgramFixture program;
        program.SetLanguage(language);
        QVERIFY(program.Start());
        FOption->Show();
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        QCOMPARE(TextAt(place), text);
    }

    // The file chooser's filters are the program's; its caption, labels and
    // buttons are Qt's own, in the same language through Qt's translation.
    void fileChooserTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("filters");
        // The order is the one in which fileChooserTexts() collects them: the window title, the
        // Open button, the Cancel button and the label before the file types.
        QTest::addColumn<QStringList>("qtTexts");
        QTest::newRow("ja") << "ja" << QStringList{"bitmap (*.bmp)", "all files (*)"}
                            << QStringList{"開く", "開く(&O)", "キャンセル", "ファイルの種類:"};
        QTest::newRow("en") << "en" << QStringList{"Bitmap files (*.bmp)", "All files (*)"}
                            << QStringList{"Open", "&Open", "Cancel", "Files of type:"};
    }
    void fileChooserTexts() {
        QFETCH(QString, language);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, qtTexts);
        TProgramFixture program;
        program.SetLanguage(language);
        QVERIFY(program.Start());
        FOption->Show();
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        // Filled by the timer's function while click() below is still running, so they live
        // outside it. If the chooser never shows, they stay empty and the comparisons at the end
        // fail.
        QStringList offered;
        QStringList shown;
        // Queued before the click because click() does not return until the chooser is closed; the
        // function then runs from the chooser's own event loop.
        QTimer::singleShot(0, FOption, [&] {
            QTRY_VERIFY(FOption->OpenDialog1 && FOption->OpenDialog1->isVisible());
            QFileDialog* chooser = FOption->OpenDialog1;
            offered = chooser->nameFilters();
            const auto* buttons = chooser->findChild<QDialogButtonBox*>();
            // The label is looked up by its object name inside Qt's own file dialog, so the test
            // depends on that dialog being used and not a native one.
            const auto* typeLabel = chooser->findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
            // With either widget missing, shown stays empty and the comparison fails instead of a
            // null pointer being followed.
            if (buttons && typeLabel) {
                shown << chooser->windowTitle() << buttons->button(QDialogButtonBox::Open)->text()
                      << buttons->button(QDialogButtonBox::Cancel)->text() << typeLabel->text();
            }
            // Closing the chooser lets click() return, so it comes after the last text has been
            // read.
            chooser->reject();
        });
        FOption->BRef->click();
        QCOMPARE(offered, filters);
        QCOMPARE(shown, qtTexts);
    }

    // Each of the platform's errors, with its placeholder filled in.
    void errorTexts_data() {
        QTest::addColumn<QString>("language");
        // A function rather than an exception, because the rows are built before errorTexts() sets
        // the language. The exception is made when the function is called, with that language in
        // force.
        QTest::addColumn<std::function<Exception()>>("raise");
        QTest::addColumn<QString>("text");
        using Raise = std::function<Exception()>;
        const QList<std::tuple<const char*, Raise, const char*, const char*>> errors{
            {"get", [] { return ERegistryException::GetDataFailed("Interval"); },
             "'Interval' の取得に失敗しました", "Failed to get data for 'Interval'"},
            {"type", [] { return ERegistryException::InvalidDataType("Interval"); },
             "'Interval' のﾃﾞｰﾀ型が不正です", "Invalid data type for 'Interval'"},
            {"set", [] { return ERegistryException::SetDataFailed("Interval"); },
             "'Interval' の設定に失敗しました", "Failed to set data for 'Interval'"},
            {"integer", [] { return EConvertError::InvalidInteger("1.5"); },
             "'1.5' は整数ではありません", "'1.5' is not a valid integer value"},
            {"open", [] { return EFOpenError::CannotOpen("/skins/a.bmp"); },
             "ﾌｧｲﾙ /skins/a.bmp は開けません", "Cannot open file /skins/a.bmp"},
            {"bitmap", [] { return EInvalidGraphic::InvalidBitmap(); }, "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です",
             "Bitmap image is not valid"},
            {"timers", [] { return EOutOfResources::NoTimers(); }, "ﾀｲﾏｰを取得できません",
             "Not enough timers available"},
            {"not parsed",
             [] {
                 // The fault's ExpectedText() supplies the phrase about the 8 hex digits, and the
                 // outer message joins it to the path and the line number 7. Both halves have to
                 // be in the chosen language.
                 return ERegistryException::SettingsNotParsed(
                     "/c/user.reg", "user.reg", 7,
                     THiveTextFault{7, THiveTextFault::TExpected::Dword}.ExpectedText());
             },
             "設定ファイル /c/user.reg の 7 行目を読み取れません。そこには「dword: の後に 8 "
             "桁までの 16 進数」があるはずです。その行の値には既定の設定を使い、ほかの値はファイル"
             "のとおりに使います。\n"
             "元のファイルは、次に設定を保存するときに同じフォルダーに user.reg.corrupt-<日時> "
             "として残します",
             "Line 7 of the settings file /c/user.reg cannot be understood: up to 8 hex digits "
             "after dword: was expected there. The values of that line take their defaults; the "
             "file's other values are used as they are.\nThe original file will be kept in the "
             "same folder as user.reg.corrupt-<date and time> when the settings are next saved"},
            {"lines not parsed",
             [] {
                 return ERegistryException::SettingsNotParsed(
                     "/c/user.reg", "user.reg",
                     {{4, THiveTextFault{4, THiveTextFault::TExpected::Dword}.ExpectedText()},
                      {9, THiveTextFault{9, THiveTextFault::TExpected::String}.ExpectedText()}},
                     12);
             },
             "設定ファイル /c/user.reg の 12 行を読み取れません。それらの行の値には既定の設定を使"
             "い、ほかの値はファイルのとおりに使います。\n"
             "4 行目: 「dword: の後に 8 桁までの 16 進数」があるはずです\n"
             "9 行目: 「行の終わりで \" で閉じた文字列」があるはずです\n"
             "ほかに 10 行あります\n"
             "元のファイルは、次に設定を保存するときに同じフォルダーに user.reg.corrupt-<日時> "
             "として残します",
             "12 lines of the settings file /c/user.reg cannot be understood. The values of those "
             "lines take their defaults; the file's other values are used as they are.\n"
             "Line 4: up to 8 hex digits after dword: was expected there\n"
             "Line 9: a string closed by \" at the end of the line was expected there\n"
             "and 10 more lines\n"
             "The original file will be kept in the same folder as user.reg.corrupt-<date and "
             "time> when the settings are next saved"},
            {"not a file",
             [] { return ERegistryException::SettingsUnreadable("/c/user.reg", ENotRegularFile); },
             "設定ファイル /c/user.reg を読み込めないため、既定の設定を使います。\n"
             "通常のファイルではありません",
             "The settings file /c/user.reg cannot be read, so the default settings are used.\n"
             "Not a regular file"},
            {"lock held",
             [] {
                 // Given a file and an error code, the same message as in "set" gains a second
                 // line of the form path: reason.
                 return ERegistryException::SetDataFailed("Interval", "/c/user.reg.lock",
                                                          ELockHeld);
             },
             "'Interval' の設定に失敗しました\n/c/user.reg.lock: ほかのプロセスが使用中です",
             "Failed to set data for 'Interval'\n/c/user.reg.lock: In use by another process"},
            // A settings value that cannot be read: the file on a second line
            // (@HIVE@), and the default where one is taken.
            {"strip's value not read",
             [] {
                 return SettingReadFailed(ERegistryException::GetDataFailed("Interval"),
                                          StoredSettings::Interval, false);
             },
             "'Interval' の取得に失敗しました\n設定ファイル: @HIVE@",
             "Failed to get data for 'Interval'\nSettings file: @HIVE@"},
            {"dialog's value not read",
             [] {
                 // With true as the last argument the message also names the default that is used,
                 // in quotes as the file would hold a string; with false, as in the entry before,
                 // it names the settings file alone.
                 return SettingReadFailed(ERegistryException::GetDataFailed("SkinFileName"),
                                          StoredSettings::SkinFileName, true);
             },
             "'SkinFileName' の取得に失敗しました\n設定ファイル @HIVE@ の値の代わりに既定の "
             "\"none\" を使います",
             "Failed to get data for 'SkinFileName'\nThe default \"none\" is used instead of the "
             "value in the settings file @HIVE@"},
        };
        for (const auto& [name, raise, japanese, english] : errors) {
            QTest::addRow("ja %s", name) << "ja" << raise << QString::fromUtf8(japanese);
            QTest::addRow("en %s", name) << "en" << raise << QString::fromUtf8(english);
        }
    }
    void errorTexts() {
        QFETCH(QString, language);
        QFETCH(std::function<Exception()>, raise);
        QFETCH(QString, text);
        TProgramFixture program;
        program.SetLanguage(language);
        // raise() has to come after SetLanguage(). @HIVE@ is filled in here because the path
        // belongs to the fixture made for this row and is not known while the table is built;
        // texts without it pass unchanged.
        QCOMPARE(raise().Message(),
                 QString(text).replace(QStringLiteral("@HIVE@"), program.Config().HivePath()));
    }

    // What a line of the settings file was expected to hold, in each form
    // the box may name, has its English.
    void everyExpectedPartOfAFileIsTranslated() {
        // One fixture serves the whole loop while the language goes back and forth, so
        // ExpectedText() must answer in the language of the moment and not in the one in force
        // when the fault was made.
        TProgramFixture program;
        using E = THiveTextFault::TExpected;
        // The ten forms are listed by hand; one added to TExpected is tested once it is added here
        // too.
        for (const E expected : {E::Text, E::Header, E::Key, E::Name, E::Equals, E::Data, E::String,
                                 E::Dword, E::HexBytes, E::Continuation}) {
            const THiveTextFault fault{1, expected};
            program.SetLanguage(QStringLiteral("ja"));
            const QString japanese = fault.ExpectedText();
            program.SetLanguage(QStringLiteral("en"));
            const QString english = fault.ExpectedText();
            QVERIFY(!japanese.isEmpty());
            // Qt gives back the source text where a translation is missing, so equal texts mean
            // that the English one is absent. The Japanese text is printed to tell which.
            QVERIFY2(english != japanese, qPrintable(japanese));
        }
    }

    // The boxes as the user meets them: a wrong interval and a missing skin.
    void boxes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        // The order is that in which boxes() provokes them. The first text ends in a full stop
        // that the exception's own message, as in errorTexts_data(), does not have.
        QTest::newRow("ja") << "ja"
                            << QStringList{"'abc' は整数ではありません.",
                                           "指定されたファイルは存在しません。"};
        QTest::newRow("en") << "en"
                            << QStringList{"'abc' is not a valid integer value.",
                                           "The specified file does not exist."};
    }
    void boxes() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        TProgramFixture program;
        program.SetLanguage(language);
        QVERIFY(program.Start());
        FOption->Show();
        QVERIFY(QTest::qWaitForWindowActive(FOption));
        FOption->Edit1->setText("abc");
        FOption->Button1->click();
        // A fresh, empty folder makes certain that missing.bmp does not exist.
        const QTemporaryDir folder;
        FOption->ESkin->SetText(folder.filePath("missing.bmp"));
        FOption->ApplySkin();
        // The fixture gathers the boxes as they come, so one comparison covers their texts, their
        // order and their number.
        QCOMPARE(program.BoxTexts(), texts);
        // The caption is the program's name, in every language.
        QCOMPARE(program.Boxes.constFirst().Caption, Application->Title());
    }

    // The language a user's UI languages choose among those the program
    // carries: Japanese, in which it is written, and English.
    void programLanguage_data() {
        // The expected languages follow one rule: the list is read from the front, the first entry
        // in Japanese or English decides, whatever its region or script, and a list with neither
        // gives English.
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QString>("language");
        // Each as Qt 6.4 reads the locale settings named.
        QTest::newRow("ja_JP") << QStringList{"ja-JP", "ja"} << "ja";
        QTest::newRow("LANG=ja_JP.UTF-8") << QStringList{"ja-JP", "ja-Jpan-JP", "ja"} << "ja";
        QTest::newRow("LANG=ja") << QStringList{"ja", "ja-Jpan-JP", "ja-JP"} << "ja";
        QTest::newRow("en_US") << QStringList{"en-US", "en"} << "en";
        QTest::newRow("LANG=en_US.UTF-8") << QStringList{"en-US", "en-Latn-US", "en"} << "en";
        QTest::newRow("C") << QStringList{"C"} << "en";
        QTest::newRow("de_DE") << QStringList{"de-DE", "de"} << "en";
        // French is passed over rather than answered with English at once, as Japanese comes later
        // in the list.
        QTest::newRow("fr, then ja") << QStringList{"fr", "ja"} << "ja";
        QTest::newRow("LANGUAGE=fr:ja")
            << QStringList{"fr", "fr-Latn-FR", "fr-FR", "ja", "ja-Jpan-JP", "ja-JP"} << "ja";
        // en-GB decides before the Japanese entries are reached.
        QTest::newRow("LANGUAGE=en_GB:ja")
            << QStringList{"en-GB", "en-Latn-GB", "ja", "ja-Jpan-JP", "ja-JP"} << "en";
        QTest::newRow("LANGUAGE=de:fr")
            << QStringList{"de", "de-Latn-DE", "de-DE", "fr", "fr-Latn-FR", "fr-FR"} << "en";
    }
    void programLanguage() {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QString, language);
        QCOMPARE(ProgramLanguage(uiLanguages), language);
    }
};

// QTEST_MAIN supplies main() with the application object. The .moc include after it is needed
// because the class with Q_OBJECT is defined in this .cpp file and not in a header.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
