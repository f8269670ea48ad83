#pragma once
// A job that cannot run, with the help topic that explains why. Reported as
// a plain Exception: the caller shows its message.

#include "platform/rtl/exception.h"

namespace scribane {

class EJobValidationError : public Exception {
public:
    EJobValidationError(const QString& message, int helpContext) : Exception(message), FHelpContext(helpContext) {}
    QString className() const override { return QStringLiteral("Exception"); }
    std::shared_ptr<Exception> clone() const override { return std::make_shared<EJobValidationError>(*this); }
    [[noreturn]] void raise() const override { throw *this; }
    int helpContext() const { return FHelpContext; }

private:
    int FHelpContext;
};

} // namespace scribane
