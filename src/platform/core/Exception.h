// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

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
    // A value that is absent, does not fit, or that the store refused to hand out.
    static ERegistryException GetDataFailed(const QString& name);
    static ERegistryException InvalidDataType(const QString& name);
    static ERegistryException SetDataFailed(const QString& name);
};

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
