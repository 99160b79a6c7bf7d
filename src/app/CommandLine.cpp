// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include "forms/QtOptions.h"

#include <QCoreApplication>
#include <string_view>

// The texts are written in English; a language other than English or
// Japanese may translate them. Nothing translates them before an application
// object exists.
namespace {
// Turns the command line into an action for the program and builds the texts that answer it.
// ParseCommandLine only records what was asked and, for a wrong argument, the problem; it prints
// nothing and leaves argv as it was. UsageText then puts such a problem before the synopsis. Texts
// marked with QT_TRANSLATE_NOOP stay English in the code and are looked up at each call, so they
// follow the translation installed at that moment.
const char* const Synopsis =
    QT_TRANSLATE_NOOP("CommandLine", "Usage: lumetta [--help] [--version] [Qt options]\n");

std::string Text(const char* source) {
    return QCoreApplication::translate("CommandLine", source).toStdString();
}

std::string TextWith(const char* source, const std::string& argument) {
    // The argument goes in after the lookup, so a translation may place %1 where its grammar needs
    // it.
    return QCoreApplication::translate("CommandLine", source)
        .arg(QString::fromStdString(argument))
        .toStdString();
}
} // namespace

std::string UnknownArgumentProblem(const std::string& argument) {
    // A lone "-" is no option and is reported as an unexpected argument; "-x" is an unknown
    // option.
    if (argument.starts_with('-') && argument.size() > 1) {
        return TextWith(QT_TRANSLATE_NOOP("CommandLine", "unknown option '%1'"), argument);
    }
    return TextWith(QT_TRANSLATE_NOOP("CommandLine", "unexpected argument '%1'"), argument);
}

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    TCommandLine result;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            result.Action = TCommandLine::TAction::Help;
            return result;
        }
        if (argument == "--version") {
            result.Action = TCommandLine::TAction::Version;
            return result;
        }
        switch (QtOptionOf(argument)) {
        case TQtOption::Alone:
            continue;
        case TQtOption::WithValue: {
            // The value is the next argument, so an option that ends the line has none: with argc
            // 2 and the option at i = 1, i + 1 is 2 and the result is Usage.
            if (i + 1 == argc) {
                result.Action = TCommandLine::TAction::Usage;
                result.Problem =
                    TextWith(QT_TRANSLATE_NOOP("CommandLine", "option '%1' needs a value"),
                             std::string(argument));
                return result;
            }
            const std::string_view name = QtOptionName(argument);
            // Stepping i over the value keeps the loop from judging it as an argument of its own,
            // even when it starts with a dash.
            const std::string value = argv[++i];
            // Values of other Qt options are passed over. When one of these two is repeated, the
            // last value stays.
            if (name == "-display") {
                result.Display = value;
            } else if (name == "-platform") {
                result.Platform = value;
            }
            continue;
        }
        case TQtOption::None:
            result.Action = TCommandLine::TAction::Usage;
            result.Problem = UnknownArgumentProblem(std::string(argument));
            return result;
        }
    }
    // Reached when there were no arguments or all were Qt's, so Action is still Run.
    return result;
}

std::string HelpText() {
    return Text(Synopsis) +
           Text(QT_TRANSLATE_NOOP(
               "CommandLine",
               "Shows the processor usage and the free memory pages in a small strip that\n"
               "stays on top of other windows. Drag it with any mouse button; right-click it\n"
               "for its menu (options, always on top, close).\n"
               "\n"
               "Options:\n"
               "  -h, --help         print this help and exit\n"
               "      --version      print the version and exit\n"
               "\n"
               "Qt's own options are passed to Qt, among them:\n"
               "  -display DISPLAY   the X display to use instead of $DISPLAY\n"
               "  -platform NAME     the Qt platform plugin (default: xcb)\n"
               "  -style STYLE       the widget style\n"
               "\n"
               "Settings: $XDG_CONFIG_HOME/lumetta/user.reg (~/.config/lumetta/user.reg).\n"
               "See lumetta(1) for more.\n"));
}

std::string VersionText() {
    // The version is joined to its neighbours at compile time, so the macro must be a string
    // literal.
    return "lumetta " LUMETTA_VERSION "\n"
           "Licence: MIT <https://spdx.org/licenses/MIT.html>\n";
}

std::string UsageText(const std::string& problem) {
    return "lumetta: " + problem + "\n" + Text(Synopsis) +
           Text(QT_TRANSLATE_NOOP("CommandLine", "Try 'lumetta --help' for more.\n"));
}

std::string DisplayProblemText(const std::string& display, long long waitedSeconds) {
    if (display.empty()) {
        return Text(QT_TRANSLATE_NOOP("CommandLine", "lumetta: no display: DISPLAY is not set\n"));
    }
    // The display fills %1 and the seconds fill %2: ":0" and 30 give "cannot open display :0
    // (waited 30 seconds)" in English.
    return QCoreApplication::translate("CommandLine",
                                       "lumetta: cannot open display %1 (waited %2 seconds)\n")
        .arg(QString::fromStdString(display))
        .arg(waitedSeconds)
        .toStdString();
}
