// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Qt's own command-line options, which QApplication and its platform plugin
// take out of argv when the application is made: -display, -platform,
// -style and the rest, each also spelled with two dashes.
enum class TQtOption {
    None,      // not an option of Qt's
    Alone,     // an option without a value, or with its value after '='
    WithValue, // an option whose value is the next argument
};

TQtOption QtOptionOf(std::string_view argument);

// The option's name with one leading dash, as Qt compares it ("--display"
// and "-display" both give "-display").
std::string_view QtOptionName(std::string_view argument);
