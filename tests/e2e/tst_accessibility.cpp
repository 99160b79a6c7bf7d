// SPDX-License-Identifier: MIT
// What a screen reader and a user of another language find of the real
// binary on a real X server with openbox: through at-spi2-core's registry, as
// a screen reader reads it, the strip is a window named "lumetta" whose two
// figures, in a status bar over the strip, are labels named by their hints,
// figures and units, with the digits as text and value, telling when they
// change; the popup menu's items and check state; the options dialog's
// controls; an error box. The program speaks the user's language: Japanese in
// a Japanese locale, English in any other.

#include "AccessibilityBus.h"
#include "LumettaProcess.h"
#include "UOption.h"
#include "support/Check.h"
#include "support/Files.h"
#include "support/ProcFiles.h"
#include "support/WaitUntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct TTexts {
    QString Usage;
    QString Free;
    QStringList Menu;
};
// The names as a screen reader is given them: in their usual width.
const TTexts Japanese{"CPU使用率", "空き物理メモリー", {"オプション", "常に表示する", "閉じる"}};
const TTexts English{"CPU usage", "Free physical memory", {"Options", "Always on top", "Close"}};

// Locale settings: environment variables and their values.
using TLocale = QList<std::pair<QString, QString>>;

const QString DialogCaption = QStringLiteral("lumetta ver 2.0");
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<X11Session> FSession;
    std::unique_ptr<AccessibilityBus> FBus;
    std::unique_ptr<QTemporaryDir> FHome;
    std::unique_ptr<LumettaProcess> FLumetta;

    // Starts the program on the accessibility bus, in the given locale
    // settings (a Japanese one by default), over captured /proc files if any.
    void StartLumetta(const TLocale& locale = {}, const QString& procFixture = {}) {
        FHome = std::make_unique<QTemporaryDir>();
        FLumetta = std::make_unique<LumettaProcess>(*FSession, FHome->path());
        FLumetta->SetEnvironment("DBUS_SESSION_BUS_ADDRESS", FBus->Address());
        for (const auto& [name, value] : locale) {
            FLumetta->SetEnvironment(name, value);
        }
        QVERIFY2(FLumetta->Start(procFixture), qPrintable(FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FLumetta->Rect(), QRect(320, 320, 210, 18));
    }

    // The program as the registry shows it, once its strip is there.
    QJsonValue Tree() const {
        QJsonValue tree;
        WaitUntil(
            [&] {
                tree = FBus->Read({"tree", "lumetta"});
                return !FindAccessible(tree, "frame", "lumetta").isNull();
            },
            30000);
        return tree;
    }

    // Opens the strip's menu and moves into it with the keyboard, as a
    // person does; the menu as the screen reader then finds it.
    QJsonValue OpenedMenu() const {
        const std::unique_ptr<QProcess> client = FBus->Listen({"menu", "30"});
        if (FLumetta->OpenMenu().isEmpty()) {
            return {};
        }
        FSession->Tool("xdotool", {"key", "Down"});
        const QJsonValue menu = AccessibilityBus::Answer(*client, 60000);
        FSession->Tool("xdotool", {"key", "Escape"});
        return menu;
    }

    void CheckMenu(const QJsonValue& menu, const TTexts& texts, bool onTop) const {
        QVERIFY2(!menu.isNull(), "no menu item took the focus");
        QCOMPARE(menu.toObject().value("role").toString(), QStringLiteral("popup menu"));
        const QJsonArray items = menu.toObject().value("children").toArray();
        QCOMPARE(items.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QJsonValue item = items.at(i);
            QCOMPARE(item.toObject().value("role").toString(), QStringLiteral("menu item"));
            QCOMPARE(item.toObject().value("name").toString(), texts.Menu.at(i));
            // Only the always-on-top command has a check mark. (Qt 6.4 does
            // not pass on whether an item can be checked at all.)
            QCOMPARE(HasState(item, "checked"), i == 1 && onTop);
        }
    }

private slots:
    void initTestCase() {
        FSession = std::make_unique<X11Session>();
        if (!FSession->Error().isEmpty()) {
            QSKIP(qPrintable(FSession->Error()));
        }
        FBus = std::make_unique<AccessibilityBus>(*FSession);
        if (!FBus->Error().isEmpty()) {
            QSKIP(qPrintable(FBus->Error()));
        }
    }

    void cleanup() {
        FLumetta.reset();
        FHome.reset();
    }

    void cleanupTestCase() {
        FBus.reset();
        FSession.reset();
    }

    // The two figures are read by their hints, figures and units, and say
    // when they change.
    void figuresAreReadAndFollowed_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("usageName");
        QTest::addColumn<QString>("freeName");
        QTest::newRow("Japanese") << "ja_JP.UTF-8" << Japanese.Usage + " 25 %"
                                  << Japanese.Free + " 1,048,576 ページ";
        QTest::newRow("English") << "en_US.UTF-8" << English.Usage + " 25 %"
                                 << English.Free + " 1,048,576 pages";
    }
    void figuresAreReadAndFollowed() {
        QFETCH(QString, lang);
        QFETCH(QString, usageName);
        QFETCH(QString, freeName);
        const QString problem = LumettaProcess::MountNamespaceProblem();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        QTemporaryDir proc;
        // 25 % busy since boot and 1,048,576 free pages of 4 KiB.
        QVERIFY(ProcFiles::Write(proc.path()));
        CHECKED(StartLumetta({{"LANG", lang}}, proc.path()));

        const QJsonValue tree = Tree();
        const QJsonValue strip = FindAccessible(tree, "frame", "lumetta");
        QVERIFY2(!strip.isNull(), "no window named lumetta");
        // The figures are in a status bar over the whole strip, the one
        // child of its window.
        const QJsonArray children = strip.toObject().value("children").toArray();
        QCOMPARE(children.size(), 1);
        const QJsonValue figures = children.at(0);
        QCOMPARE(figures.toObject().value("role").toString(), QStringLiteral("status bar"));
        QCOMPARE(figures.toObject().value("extents"), strip.toObject().value("extents"));
        // The memory figure shows its first reading at the first tick.
        const QString freeHint = freeName.section(' ', 0, -3);
        const QJsonValue usage = FindAccessible(figures, "label", usageName);
        QVERIFY2(!usage.isNull(), "the processor figure is not found by its name");
        QCOMPARE(usage.toObject().value("text").toString(), QStringLiteral("25"));
        QCOMPARE(usage.toObject().value("value").toDouble(), 25.0);
        DESKTOP_TRY_COMPARE(
            FindAccessibleNamedFrom(FBus->Read({"tree", "lumetta"}), "label", freeHint)
                .toObject()
                .value("text")
                .toString(),
            QStringLiteral("1,048,576"));
        QCOMPARE(FindAccessible(FBus->Read({"tree", "lumetta"}), "label", freeName)
                     .toObject()
                     .value("value")
                     .toDouble(),
                 1048576.0);

        // A figure tells its changes while its window is active.
        FSession->Tool("xdotool", {"windowactivate", FLumetta->WindowId()});
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), FLumetta->WindowId());

        // The files are rewritten in place, under their bind mounts: 1,049,600
        // free pages at the next tick. The figure's name is where a screen
        // reader hears it: it changes too.
        const std::unique_ptr<QProcess> client =
            FBus->Listen({"changes", "lumetta", freeHint, "30"});
        QVERIFY(client->state() == QProcess::Running);
        QVERIFY(ProcFiles::WriteMeminfo(proc.path(), 4198400));
        const QJsonObject answer = AccessibilityBus::Answer(*client, 60000).toObject();
        QCOMPARE(answer.value("before").toString(), QStringLiteral("1,048,576"));
        QStringList types;
        for (const QJsonValue& event : answer.value("events").toArray()) {
            types << event.toObject().value("type").toString();
        }
        QVERIFY2(types.contains("object:text-changed:insert"), qPrintable(types.join(", ")));
        QVERIFY2(types.contains("object:property-change:accessible-value"),
                 qPrintable(types.join(", ")));
        QVERIFY2(types.contains("object:property-change:accessible-name"),
                 qPrintable(types.join(", ")));
        const QJsonObject last = answer.value("events").toArray().last().toObject();
        QCOMPARE(last.value("text").toString(), QStringLiteral("1,049,600"));
        QCOMPARE(last.value("value").toDouble(), 1049600.0);
        QCOMPARE(last.value("name").toString(),
                 freeName.replace(QStringLiteral("1,048,576"), QStringLiteral("1,049,600")));
    }

    // The menu's three commands, and the check state of the always-on-top
    // command as it is toggled.
    void menuItemsAndCheckState() {
        CHECKED(StartLumetta());
        CHECKED(CheckMenu(OpenedMenu(), Japanese, true));

        QVERIFY(FLumetta->ChooseMenuItem(1));
        DESKTOP_TRY_VERIFY(
            !FSession->NetWmState(FLumetta->WindowId()).contains("_NET_WM_STATE_ABOVE"));
        QVERIFY2(FLumetta->WaitForStrip(), qPrintable(FLumetta->Seen()));
        CHECKED(CheckMenu(OpenedMenu(), Japanese, false));
    }

    // The user's locale settings choose the language as a desktop program's
    // do: LANGUAGE first, then LC_ALL, LC_MESSAGES and LANG; Japanese where
    // they ask for it, English for any other language and for none.
    void languageFollowsTheLocale_data() {
        QTest::addColumn<TLocale>("locale");
        QTest::addColumn<QString>("usageName");
        QTest::newRow("LANG=ja_JP.UTF-8") << TLocale{{"LANG", "ja_JP.UTF-8"}} << Japanese.Usage;
        QTest::newRow("LANG=C") << TLocale{{"LANG", "C"}} << English.Usage;
        QTest::newRow("LANG=POSIX") << TLocale{{"LANG", "POSIX"}} << English.Usage;
        QTest::newRow("LANG=de_DE.UTF-8") << TLocale{{"LANG", "de_DE.UTF-8"}} << English.Usage;
        QTest::newRow("LC_ALL=C over LANG=ja_JP.UTF-8")
            << TLocale{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C.UTF-8"}} << English.Usage;
        QTest::newRow("LC_MESSAGES=ja_JP.UTF-8 over LANG=en_US.UTF-8")
            << TLocale{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}} << Japanese.Usage;
        QTest::newRow("LANGUAGE=fr:ja")
            << TLocale{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "fr:ja"}} << Japanese.Usage;
        QTest::newRow("LANG=ja") << TLocale{{"LANG", "ja"}} << Japanese.Usage;
        QTest::newRow("LANG=en_US.UTF-8") << TLocale{{"LANG", "en_US.UTF-8"}} << English.Usage;
        // British English has no translation of its own, and comes before
        // Japanese all the same.
        QTest::newRow("LANGUAGE=en_GB:ja")
            << TLocale{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "en_GB:ja"}} << English.Usage;
    }
    void languageFollowsTheLocale() {
        QFETCH(TLocale, locale);
        QFETCH(QString, usageName);
        CHECKED(StartLumetta(locale));
        const QJsonValue strip = FindAccessible(Tree(), "frame", "lumetta");
        const QJsonValue usage = FindAccessibleNamedFrom(strip, "label", usageName + " ");
        QVERIFY2(!usage.isNull(), qPrintable(QStringLiteral("no figure named %1").arg(usageName)));
        // Every start, the strip is where the X server has it: a screen
        // reader looks for the window under the pointer by this place.
        QCOMPARE(strip.toObject().value("extents").toArray(), QJsonArray({320, 320, 210, 18}));
        QCOMPARE(usage.toObject().value("extents").toArray().at(0).toInt(), 320 + 30);
    }

    // The strip in English: its menu, the options dialog, which a keyboard
    // alone can use and whose captions are whole, and an error box.
    void stripInEnglish() {
        CHECKED(StartLumetta({{"LANG", "en_US.UTF-8"}}));
        CHECKED(CheckMenu(OpenedMenu(), English, true));

        QVERIFY(FLumetta->ChooseMenuItem(0));
        const QString dialogWindow = FLumetta->WaitForWindow(DialogCaption);
        QVERIFY2(!dialogWindow.isEmpty(), qPrintable(FLumetta->Seen()));
        // Fixed in size with a close box only: the window manager is asked for
        // no minimise and no maximise (Motif's functions: move, resize, close),
        // and openbox offers no maximising. (It keeps minimising for every
        // window by a rule of its own.)
        const QString motif = FSession->Property(dialogWindow, "_MOTIF_WM_HINTS");
        const QStringList fields = motif.section('=', 1).split(',', Qt::SkipEmptyParts);
        QVERIFY2(fields.size() >= 2, qPrintable(motif));
        const uint functions = fields.at(1).trimmed().toUInt(nullptr, 16);
        constexpr uint Minimize = 0x8, Maximize = 0x10;
        QVERIFY2((functions & (Minimize | Maximize)) == 0, qPrintable(motif));
        QVERIFY2(!FSession->Property(dialogWindow, "_NET_WM_ALLOWED_ACTIONS").contains("MAXIMIZE"),
                 qPrintable(FSession->Property(dialogWindow, "_NET_WM_ALLOWED_ACTIONS")));
        QJsonValue dialog;
        QVERIFY(WaitUntil(
            [&] {
                dialog = FindAccessible(FBus->Read({"tree", "lumetta"}), "frame", DialogCaption);
                return !dialog.isNull() &&
                       HasState(FindAccessible(dialog, "text", "Interval"), "focused");
            },
            30000));
        const TLocale controls{
            {"label", "Interval"},       {"label", "ms"},
            {"panel", "Skin file"},      {"text", "Interval"},
            {"push button", "OK"},       {"push button", "Cancel"},
            {"text", "Skin file"},       {"check box", "Load the skin at each start"},
            {"push button", "Browse..."}};
        for (const auto& [role, name] : controls) {
            QVERIFY2(!FindAccessible(dialog, role, name).isNull(),
                     qPrintable(QStringLiteral("no %1 named %2").arg(role, name)));
        }
        QCOMPARE(FindAccessible(dialog, "text", "Interval").toObject().value("text").toString(),
                 QStringLiteral("1000"));
        QCOMPARE(
            FindAccessible(dialog, "text", "Interval").toObject().value("description").toString(),
            QStringLiteral("ms"));
        // No button is the default one: the dialog gives Enter its meaning.
        for (const char* button : {"OK", "Cancel", "Browse..."}) {
            QVERIFY(!HasState(FindAccessible(dialog, "push button", button), "is-default"));
        }

        // Nothing is cut off: a caption too long for its room is clipped at
        // the room's right edge, through a letter, so the two columns before
        // that edge show ink; a caption that fits leaves them plain.
        const QImage shot = FSession->Screenshot(dialogWindow);
        QCOMPARE(shot.size(), TFOption::ClientSize);
        const QRgb ground = shot.pixel(2, 2);
        const auto plainBefore = [&](int right, int top, int height) {
            for (int x = right - 2; x < right; ++x) {
                for (int y = top; y < top + height; ++y) {
                    if (shot.pixel(x, y) != ground) {
                        return false;
                    }
                }
            }
            return true;
        };
        QVERIFY2(plainBefore(16 + 48, 16, 12), "Interval is cut off");
        QVERIFY2(plainBefore(152 + 18, 16, 12), "ms is cut off");
        // The check box's caption is clipped one pixel short of its right edge.
        QVERIFY2(plainBefore(8 + 169 - 1, 48, 17), "the check box's caption is cut off");

        // The keyboard alone: Tab goes through the controls in their order.
        FSession->Tool("xdotool", {"key", "--delay", "50", "Tab", "Tab", "Tab"});
        QVERIFY(WaitUntil(
            [&] {
                const QJsonValue now =
                    FindAccessible(FBus->Read({"tree", "lumetta"}), "frame", DialogCaption);
                return HasState(FindAccessible(now, "text", "Skin file"), "focused");
            },
            30000));

        // An error box in English, with the program's title as its caption.
        FSession->Tool("xdotool", {"key", "--delay", "50", "shift+Tab", "shift+Tab", "shift+Tab"});
        FSession->Tool("xdotool", {"key", "ctrl+a"});
        FSession->Tool("xdotool", {"type", "--delay", "30", "abc"});
        FSession->Tool("xdotool", {"key", "Return"});
        QJsonValue box;
        QVERIFY(WaitUntil(
            [&] {
                box = FindAccessible(FBus->Read({"tree", "lumetta"}), "alert", "Lumetta");
                return !box.isNull();
            },
            30000));
        QVERIFY2(!FindAccessible(box, "label", "'abc' is not a valid integer value.").isNull(),
                 qPrintable(QJsonDocument(box.toObject()).toJson()));
        QVERIFY(!FindAccessible(box, "push button", "OK").isNull());
        FSession->Tool("xdotool", {"key", "Return"});
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
