// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The /proc files a test shows the program, stat and meminfo, made in one
// place: every line a figure of the strip reads is here, so that a new
// figure's line is added once for every test.
namespace ProcFiles {

// The counters of stat's aggregate cpu line: 25 % busy since boot.
inline const QByteArray QuarterBusy = "200 0 50 700 50 0 0 0 0 0";
// 1,048,576 free pages of 4 KiB.
inline constexpr qint64 FreeKb = 4194304;

// stat with the aggregate cpu line of these counters, and a cpu0 line with
// the same ones, as a one-processor system writes it.
QByteArray Stat(const QByteArray& cpu = QuarterBusy);
// meminfo with MemFree at freeKb, or without that line, and the other lines
// the strip reads.
QByteArray Meminfo(std::optional<qint64> freeKb = FreeKb);

// Writes stat or meminfo into folder, in place (a bind mount over it shows
// the new text); false when it could not be written.
bool WriteStat(const QString& folder, const QByteArray& cpu = QuarterBusy);
bool WriteMeminfo(const QString& folder, qint64 freeKb = FreeKb);
// Both.
bool Write(const QString& folder, const QByteArray& cpu = QuarterBusy, qint64 freeKb = FreeKb);

} // namespace ProcFiles
