#pragma once
// A copyable handle on an automation object; a null handle is Nothing.
// Every member of a Nothing handle raises EOleSysError E_POINTER_ with the
// message `Object required: "<member>" was used on Nothing`.

#include "platform/ole/dispatch.h"

namespace scribane::ole {

class OleObject {
public:
    OleObject() = default;
    explicit OleObject(std::shared_ptr<Dispatch> dispatch) : FDispatch(std::move(dispatch)) {}

    bool isNull() const { return !FDispatch; }
    explicit operator bool() const { return !isNull(); }
    const std::shared_ptr<Dispatch>& dispatch() const { return FDispatch; }

    // Property get, with index arguments where the property takes them.
    OleVariant get(const QString& name, const QList<OleVariant>& args = {}) const;
    // get(...).toObject()
    OleObject getObject(const QString& name, const QList<OleVariant>& args = {}) const;
    // Property put (the value travels as the named argument DISPID_PROPERTYPUT).
    void put(const QString& name, const OleVariant& value, const QList<OleVariant>& args = {}) const;
    // Method call with positional and named arguments.
    OleVariant call(const QString& name, const QList<OleVariant>& positional = {},
                    const QList<NamedArgument>& named = {}) const;
    // The same three for results the caller does not read: an object of
    // another process sends them ahead of its next call that needs an answer
    // (Dispatch::post), so an error of theirs may be raised by that call.
    // Only where that call's error handling is also theirs.
    void postPut(const QString& name, const OleVariant& value, const QList<OleVariant>& args = {}) const;
    void post(const QString& name, const QList<OleVariant>& positional = {}, const QList<NamedArgument>& named = {}) const;
    // A property get that must give an object (Dispatch::postGetObject).
    OleObject postGetObject(const QString& name, const QList<OleVariant>& args = {}) const;
    // Another interface of the object; Nothing when it has none.
    OleObject queryInterface(const QString& iid) const;

    // The same object.
    bool operator==(const OleObject& other) const { return FDispatch == other.FDispatch; }

private:
    std::shared_ptr<Dispatch> FDispatch;
};

} // namespace scribane::ole
