#pragma once
// Errors of late-bound automation: EOleSysError carries an HRESULT alone
// (with Windows' text for it), EOleException a server's own error with its
// source, description and help file (the HRESULT is then DISP_E_EXCEPTION or
// the server's code).

#include "platform/rtl/exception.h"

#include <cstdint>
#include <exception>

namespace scribane::ole {

using HResult = std::int32_t;

inline constexpr HResult S_OK_ = 0;
inline constexpr HResult E_FAIL_ = static_cast<HResult>(0x80004005);
inline constexpr HResult E_INVALIDARG_ = static_cast<HResult>(0x80070057);
inline constexpr HResult E_NOINTERFACE_ = static_cast<HResult>(0x80004002);
inline constexpr HResult E_POINTER_ = static_cast<HResult>(0x80004003);
inline constexpr HResult DISP_E_UNKNOWNINTERFACE = static_cast<HResult>(0x80020001);
inline constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<HResult>(0x80020003);
inline constexpr HResult DISP_E_PARAMNOTFOUND = static_cast<HResult>(0x80020004);
inline constexpr HResult DISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005);
inline constexpr HResult DISP_E_UNKNOWNNAME = static_cast<HResult>(0x80020006);
inline constexpr HResult DISP_E_NONAMEDARGS = static_cast<HResult>(0x80020007);
inline constexpr HResult DISP_E_BADVARTYPE = static_cast<HResult>(0x80020008);
inline constexpr HResult DISP_E_EXCEPTION = static_cast<HResult>(0x80020009);
inline constexpr HResult DISP_E_OVERFLOW = static_cast<HResult>(0x8002000A);
inline constexpr HResult DISP_E_BADINDEX = static_cast<HResult>(0x8002000B);
inline constexpr HResult DISP_E_PARAMNOTOPTIONAL = static_cast<HResult>(0x8002000F);
inline constexpr HResult DISP_E_BADPARAMCOUNT = static_cast<HResult>(0x8002000E);
inline constexpr HResult CO_E_CLASSSTRING = static_cast<HResult>(0x800401F3);
inline constexpr HResult MK_E_UNAVAILABLE = static_cast<HResult>(0x800401E3);
inline constexpr HResult RPC_E_CALL_REJECTED = static_cast<HResult>(0x80010001);
inline constexpr HResult RPC_E_SERVERFAULT = static_cast<HResult>(0x80010105);

// Windows' English text for an HRESULT ("Unknown name." for DISP_E_UNKNOWNNAME);
// a generic "OLE error %.8X" text for codes without one.
QString oleErrorText(HResult code);

SCRIBANE_EXCEPTION_CLASS(EOleError, Exception);

class EOleSysError : public EOleError {
public:
    // The message is oleErrorText(code) when `message` is empty.
    EOleSysError(const QString& message, HResult code);
    explicit EOleSysError(HResult code) : EOleSysError(QString(), code) {}

    QString className() const override { return QStringLiteral("EOleSysError"); }
    std::shared_ptr<Exception> clone() const override { return std::make_shared<EOleSysError>(*this); }
    [[noreturn]] void raise() const override { throw *this; }

    HResult errorCode() const { return FErrorCode; }
    // The member of the posted call (Dispatch::post) that raised this error,
    // which the call raising it only passed on; empty for the call's own error.
    const QString& postedMember() const { return FPostedMember; }
    void setPostedMember(const QString& member) { FPostedMember = member; }

private:
    HResult FErrorCode;
    QString FPostedMember;
};

class EOleException : public EOleSysError {
public:
    EOleException(const QString& description, HResult code, const QString& source,
                  const QString& helpFile = QString(), int helpContext = 0);

    QString className() const override { return QStringLiteral("EOleException"); }
    std::shared_ptr<Exception> clone() const override { return std::make_shared<EOleException>(*this); }
    [[noreturn]] void raise() const override { throw *this; }

    const QString& source() const { return FSource; }
    const QString& helpFile() const { return FHelpFile; }
    int helpContext() const { return FHelpContext; }

private:
    QString FSource;
    QString FHelpFile;
    int FHelpContext;
};

// An OLE error as its fields: what a call answers instead of raising when
// its caller expects it to fail (Dispatch::tryInvoke), and what crosses to
// another process. Raising it throws the error it was made from: the same
// class, code, message and fields (with no inner exception).
struct OleFailure {
    bool isException = false; // an EOleException; else an EOleSysError
    HResult code = 0;
    QString message;          // an EOleException's description
    QString source;
    QString helpFile;
    std::int32_t helpContext = 0;

    // Throws the error, marked with `postedMember`: the posted call whose
    // error a call passed on (EOleSysError::postedMember), empty for the
    // call's own.
    [[noreturn]] void raise(const QString& postedMember = QString()) const;
    // The same error made without a throw: an answer's error kept for
    // whoever reads it.
    std::exception_ptr asError(const QString& postedMember = QString()) const;
    // The fields the error has once made (raise, asError): a bare code's
    // message is its text. The same as of() of the error made.
    OleFailure asMade() const;
    // The fields of `error` (its postedMember and inner exception are not kept).
    static OleFailure of(const EOleSysError& error);
    // An EOleException's failure.
    static OleFailure exception(const QString& description, HResult code, const QString& source);

    bool operator==(const OleFailure&) const = default;
};

} // namespace scribane::ole
