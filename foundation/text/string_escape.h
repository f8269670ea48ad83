#pragma once
// The escapes of language-file values: "\\", "\a" "\b" "\t" "\n" "\v" "\f"
// "\r" "\e", and "\OOO" (three octal digits) for the other control
// characters, so that a written value never holds a character below 32.

#include "platform/rtl/exception.h"

#include <QString>

namespace scribane {

// A malformed escape in a language-file value (help context 530).
class EUnescapeError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("Exception"); }
    std::shared_ptr<Exception> clone() const override { return std::make_shared<EUnescapeError>(*this); }
    [[noreturn]] void raise() const override { throw *this; }
    int helpContext() const { return 530; }
};

QString EscapeString(const QString& value);
// Raises EUnescapeError for a malformed escape; the message names the fault
// and then, after two line breaks, the whole value.
QString UnescapeString(const QString& value);

} // namespace scribane
