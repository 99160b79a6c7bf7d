// SPDX-License-Identifier: MIT
#pragma once

#include "Startup.h"
#include "UMain.h"
#include "UOption.h"
#include "core/Exception.h"
#include "forms/Application.h"
#include "forms/MessageBox.h"
#include "registry/HiveFile.h"
#include "stats/PerfStats.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// One run of the program, made as the entry point makes it, over a hive of the
// test's choosing in a private XDG_CONFIG_HOME, with the statistics read from a
// folder of captured /proc files. The boxes it shows are collected instead of
// blocking. Everything it changes comes back when it goes.
class TSettingsProgram {
public:
    // The skin's lower band, which becomes the strip's background.
    static constexpr QRgb SkinBackground = qRgb(0, 160, 0);

    explicit TSettingsProgram(const QString& procFolder)
        : FOldConfigHome(qgetenv("XDG_CONFIG_HOME")),
          FHadConfigHome(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome()));
        TPerfStats::SetProcessSourceFolder(procFolder);
        SetMessageBoxHook(
            [this](TMessageBoxKind, const QString&, const QString& text) { Boxes << text; });
    }

    ~TSettingsProgram() {
        FApplication.reset();
        FMain = nullptr;
        FOption = nullptr;
        UMain::Reg.reset();
        UOption::Reg.reset();
        SetMessageBoxHook({});
        THiveFile::SetBeforeReplaceHook({});
        TPerfStats::SetProcessSourceFolder(TPerfStats::DefaultSourceFolder());
        if (FHadConfigHome) {
            qputenv("XDG_CONFIG_HOME", FOldConfigHome);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }

    TSettingsProgram(const TSettingsProgram&) = delete;
    TSettingsProgram& operator=(const TSettingsProgram&) = delete;

    bool IsValid() const { return FDir.isValid(); }
    QString ConfigHome() const { return FDir.filePath(QStringLiteral("config")); }
    QString Folder() const { return ConfigHome() + QStringLiteral("/lumetta"); }
    QString HivePath() const { return Folder() + QStringLiteral("/user.reg"); }

    // A valid skin bitmap beside the config home: its glyph band white, its
    // background band SkinBackground.
    QString SkinPath() const {
        const QString path = FDir.filePath(QStringLiteral("skin.bmp"));
        if (!QFile::exists(path)) {
            QImage skin(210, 36, QImage::Format_RGB32);
            skin.fill(Qt::white);
            for (int y = 18; y < 36; ++y) {
                for (int x = 0; x < 210; ++x) {
                    skin.setPixel(x, y, SkinBackground);
                }
            }
            skin.save(path, "BMP");
        }
        return path;
    }

    // Puts a hive in place as a person would, making the folders first. Where
    // the text says @SKIN@, the skin's path goes.
    void WriteHive(QByteArray text) const {
        text.replace("@SKIN@", QFile::encodeName(SkinPath()));
        QDir().mkpath(Folder());
        QFile file(HivePath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(text);
        }
    }

    // The hive's bytes; a null array when there is no file.
    QByteArray ReadHive() const {
        QFile file(HivePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every name under the config home, so that a test sees anything made there.
    QStringList ConfigEntries() const {
        const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        QStringList names = QDir(ConfigHome()).entryList(filter);
        for (const QString& name : QDir(Folder()).entryList(filter)) {
            names << QStringLiteral("lumetta/") + name;
        }
        return names;
    }

    // Start-up as the entry point does it: both registry objects, then the two
    // forms inside the guard that reports an escaping error. False when an
    // error reached the guard and the program would end.
    bool Start() {
        FApplication = std::make_unique<TApplication>();
        UMain::Reg = std::make_unique<TRegistry>();
        UOption::Reg = std::make_unique<TRegistry>();
        return CreateForms();
    }

    // The texts of the boxes shown so far, full stop included.
    QStringList Boxes;

private:
    QTemporaryDir FDir;
    QByteArray FOldConfigHome;
    bool FHadConfigHome;
    std::unique_ptr<TApplication> FApplication;
};
