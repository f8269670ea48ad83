#pragma once
// The run-time library's exception classes: every error the program raises is
// an Exception with a class name, a message, an optional inner exception (the
// one being handled when it was raised) and the call stack taken at the throw.

#include <QString>

#include <exception>
#include <memory>
#include <string>

namespace scribane {

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    // The class name as the program reports it ("Exception", "EAbort", ...).
    virtual QString className() const { return QStringLiteral("Exception"); }
    // A copy of the most-derived object, used to keep inner exceptions.
    virtual std::shared_ptr<Exception> clone() const { return std::make_shared<Exception>(*this); }
    // Throws the most-derived object (so a copy can be rethrown as what it was).
    [[noreturn]] virtual void raise() const { throw *this; }

    const QString& message() const { return FMessage; }
    void setMessage(const QString& message);

    // The exception being handled when this one was made (or null).
    std::shared_ptr<const Exception> inner() const { return FInner; }
    void setInner(std::shared_ptr<const Exception> inner) { FInner = std::move(inner); }
    // Takes the exception currently being handled as the inner exception;
    // call it inside a catch block. A foreign std::exception is wrapped.
    Exception& withCurrentAsInner();

    // The call stack at construction, one frame a line: each frame's
    // function, file and line (read from the debug information), or its
    // address, module and offset alone (nothing read).
    QString stackTrace() const;
    QString stackAddresses() const;

    const char* what() const noexcept override { return FWhat.c_str(); }

    // The exception currently being handled as an Exception (foreign ones are
    // wrapped with their what() text); null outside a catch block.
    static std::shared_ptr<const Exception> current();

private:
    struct Stack;
    QString FMessage;
    std::string FWhat;
    std::shared_ptr<const Exception> FInner;
    std::shared_ptr<const Stack> FStack;
};

// Declares an exception class with its reported name.
#define SCRIBANE_EXCEPTION_CLASS(Name, Base)                                                   \
    class Name : public Base {                                                                 \
    public:                                                                                    \
        using Base::Base;                                                                      \
        QString className() const override { return QStringLiteral(#Name); }                   \
        std::shared_ptr<::scribane::Exception> clone() const override                          \
        {                                                                                      \
            return std::make_shared<Name>(*this);                                              \
        }                                                                                      \
        [[noreturn]] void raise() const override { throw *this; }                              \
    }

// The silent abort: reported nowhere, it ends the current action quietly.
SCRIBANE_EXCEPTION_CLASS(EAbort, Exception);
SCRIBANE_EXCEPTION_CLASS(EConvertError, Exception);
SCRIBANE_EXCEPTION_CLASS(EArgumentException, Exception);
SCRIBANE_EXCEPTION_CLASS(EListError, Exception);
SCRIBANE_EXCEPTION_CLASS(EInOutError, Exception);
SCRIBANE_EXCEPTION_CLASS(EFOpenError, Exception);
SCRIBANE_EXCEPTION_CLASS(EFCreateError, Exception);
SCRIBANE_EXCEPTION_CLASS(EReadError, Exception);
SCRIBANE_EXCEPTION_CLASS(EWriteError, Exception);
SCRIBANE_EXCEPTION_CLASS(ENotImplemented, Exception);
SCRIBANE_EXCEPTION_CLASS(EOSError, Exception);

} // namespace scribane
