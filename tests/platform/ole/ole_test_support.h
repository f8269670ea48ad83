#pragma once
// Helpers for the automation tests: a dispatch object built from the test's
// own members, and the HRESULT and message an action raises.

#include "platform/ole/dispatch.h"

#include <functional>
#include <ostream>

namespace scribane::ole {

// How test failures show a variant: its VT and its text form.
inline void PrintTo(const OleVariant& value, std::ostream* out)
{
    *out << "VT " << value.vt();
    if (value.vt() != VT_DISPATCH && value.vt() != VT_NULL)
        *out << " \"" << value.toString().toStdString() << "\"";
}

} // namespace scribane::ole

namespace scribane::ole::testing {

// A DispatchObject whose member table the test fills in.
class TestObject : public DispatchObject {
public:
    using DispatchObject::addMethod;
    using DispatchObject::addProperty;
    using DispatchObject::addRefusableProperty;
    using DispatchObject::setDefaultMember;
};

struct Raised {
    HResult code = S_OK_;
    QString message;
};

// The EOleSysError `action` raises (S_OK_ and no message when it raises none).
inline Raised raisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EOleSysError& e) {
        return {e.errorCode(), e.message()};
    }
    return {};
}

} // namespace scribane::ole::testing
