// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>

// The folder a seed generator writes into, named by its one argument and made
// when missing. Any failure ends the generator with a message, so that the
// build stops instead of fuzzing from half a corpus.
class TSeedFolder {
public:
    TSeedFolder(int argc, char** argv, const char* tool) {
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s <folder>\n", tool);
            std::exit(2);
        }
        FPath = QString::fromLocal8Bit(argv[1]);
        if (!QDir().mkpath(FPath)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(FPath));
            std::exit(1);
        }
    }

    void Write(const QString& name, const QByteArray& data) {
        QFile file(FPath + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
        ++FWritten;
    }

    // Says how many seeds were written where.
    void Report(const char* kind) const {
        std::printf("%d %s seeds in %s\n", FWritten, kind, qPrintable(FPath));
    }

private:
    QString FPath;
    int FWritten = 0;
};
