#pragma once
// The message of the Exception a call raises, or "<nothing raised>".

#include "platform/rtl/exception.h"

#include <QString>

namespace scribane::testing {

template <typename Callable>
QString raisedMessage(Callable&& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

} // namespace scribane::testing
