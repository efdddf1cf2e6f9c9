#pragma once

#include <QString>
#include <stdexcept>

// The root of every exception the program raises. It carries the text meant
// for the user (Chinese, shown as is) apart from technical detail for the log.
class EQmError : public std::runtime_error
{
public:
    explicit EQmError(const QString& userMessage, const QString& detail = {});

    const QString& userMessage() const { return m_userMessage; }
    const QString& detail() const { return m_detail; }

private:
    QString m_userMessage;
    QString m_detail;
};

// A command ends silently: its own message was already shown. The command
// loop swallows it.
class EAbort : public EQmError
{
public:
    EAbort()
        : EQmError(QStringLiteral("Operation aborted"))
    {
    }
};

// Declares a named exception class below a base, keeping the base's constructor.
#define QM_DECLARE_ERROR(Name, Base)                                                                                   \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    }
