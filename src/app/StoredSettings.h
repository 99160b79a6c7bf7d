// SPDX-License-Identifier: MIT
#pragma once

#include <QLatin1StringView>
#include <array>
#include <cstdint>
#include <variant>

// The values kept under the settings key, one row each, in the order the
// close writes them: the name, the default (whose type is the value's type
// in the file: a number, a flag or a text), the window whose creation reads
// it, and whether it came after the file's first layout. The settings code,
// the tests' settings files and the documentation follow this table.
//
// A value added later is read as absent-means-default: a file written by an
// earlier version lacks it, and its default is taken without a word. The
// first values keep their rule: absent from a key that opens, the read fails
// and says so.
enum class TSettingReader {
    Strip,  // TFMain::FormCreate
    Dialog, // the TFOption constructor
};

struct TStoredSetting {
    QLatin1StringView Name;
    std::variant<std::int32_t, bool, QLatin1StringView> Default;
    // No code branches on it: it records which window's creation reads the
    // value, and so how a failed read is met there (the strip's FormCreate
    // reads with ReadSetting, whose error ends that step; the dialog reads with
    // ReadSettingOrDefault, which reports it and takes the default).
    TSettingReader ReadBy;
    bool AddedLater = false;
};

namespace StoredSettings {
inline constexpr TStoredSetting Left = {QLatin1StringView("FMain->Left"), std::int32_t{320},
                                        TSettingReader::Strip};
inline constexpr TStoredSetting Top = {QLatin1StringView("FMain->Top"), std::int32_t{320},
                                       TSettingReader::Strip};
inline constexpr TStoredSetting Interval = {QLatin1StringView("Interval"), std::int32_t{1000},
                                            TSettingReader::Strip};
// Absent key: the window keeps its own style, which is on top.
inline constexpr TStoredSetting StayOnTop = {QLatin1StringView("fsStayOnTop"), true,
                                             TSettingReader::Strip};
inline constexpr TStoredSetting UseSkin = {QLatin1StringView("UseSkin"), false,
                                           TSettingReader::Dialog};
inline constexpr TStoredSetting SkinFileName = {QLatin1StringView("SkinFileName"),
                                                QLatin1StringView("none"), TSettingReader::Dialog};

// Every value in the order of the file.
inline constexpr std::array All = {&Left, &Top, &Interval, &StayOnTop, &UseSkin, &SkinFileName};
} // namespace StoredSettings
