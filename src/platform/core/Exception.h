// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>
#include <vector>

// The base of every error the class library raises. The message is what the
// standard error box shows; handlers never catch these, the dispatcher does.
class Exception : public std::exception {
public:
    explicit Exception(QString message);

    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

class ERegistryException : public Exception {
public:
    using Exception::Exception;
    // Why a file operation failed, for an error that names one (see
    // FileErrorText); 0 otherwise.
    int Reason() const { return FReason; }
    // A value that is absent, does not fit, or that the store refused to hand out.
    static ERegistryException GetDataFailed(const QString& name);
    static ERegistryException InvalidDataType(const QString& name);
    static ERegistryException SetDataFailed(const QString& name);
    // The same, with the file that could not be written and the reason
    // (FileErrorText) on a second line.
    static ERegistryException SetDataFailed(const QString& name, const QString& fileName,
                                            int error);
    // The settings file at start: one with a line that does not parse, by
    // its number and what was expected there, which the next save keeps
    // beside itself under its base name (the name without its folder) and
    // the time; and one that cannot be read at all, for the reason given.
    static ERegistryException SettingsNotParsed(const QString& fileName, const QString& baseName,
                                                qsizetype line, const QString& expected);
    // The same for a file with several such lines: each of the first ones
    // by its number and what was expected there, and how many there are.
    static ERegistryException
    SettingsNotParsed(const QString& fileName, const QString& baseName,
                      const std::vector<std::pair<qsizetype, QString>>& lines, qsizetype count);
    static ERegistryException SettingsUnreadable(const QString& fileName, int error);

private:
    int FReason = 0;
};

// The library's own reasons why a file could not be used, for which the
// system has no error number; they are negative so as never to meet one.
inline constexpr int ENotRegularFile = -1; // a FIFO, socket, device or folder
inline constexpr int ELockHeld = -2;       // another process kept its lock too long
inline constexpr int ESymbolicLink = -3;   // a symbolic link where one is not followed

// The reason a file operation failed, as the error texts show it: the
// system's text for an error number (strerror), or the library's own text
// for one of its own reasons above.
QString FileErrorText(int error);

// Whether a file operation that failed for this reason fails the same way
// whenever it is tried again, until someone changes what stands at the
// file's name: a folder, FIFO, socket or device where a file belongs, a
// symbolic link where none is followed, a file too large, a name that
// cannot be. A full disk, a lock held, a refused permission or a read-only
// mount can pass while the program runs.
bool LastingFileError(int error);

class EConvertError : public Exception {
public:
    using Exception::Exception;
    static EConvertError InvalidInteger(const QString& text);
};

class EFOpenError : public Exception {
public:
    using Exception::Exception;
    static EFOpenError CannotOpen(const QString& fileName);
};

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
    static EInvalidGraphic InvalidBitmap();
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
    static EOutOfResources NoTimers();
};
