/*
 * Moves values through late-bound name lookup and property get/put on a dispatch object. Writing
 * picks each set argument's path, walks dotted segments through sub-objects, reads the member's
 * current value to learn its type, converts and puts. Reading looks each argument name up
 * directly, with no paths. Lookup and get failures become empty optionals that skip the argument;
 * conversion and put errors propagate.
 */
#include "officedialogs/office_dialog_arguments_ole.h"

namespace scribane::officedialogs {

using ole::Dispatch;
using ole::DispId;
using ole::InvokeKind;

namespace {

std::shared_ptr<Dispatch> dispatchOf(const OleVariant& value)
{
    // Any variant other than VT_DISPATCH, EMPTY included, yields null, which the binders treat as
    // no target.
    if (value.vt() != ole::VT_DISPATCH)
        return nullptr;
    return value.toObject().dispatch();
}

bool isBuiltInDialog(const std::shared_ptr<Dispatch>& object)
{
    return object->queryInterface(QString::fromLatin1(WordDialogInterfaceId)) != nullptr;
}

// The id of `name` on `object`, or nothing when the object does not know it.
std::optional<DispId> lookUp(const std::shared_ptr<Dispatch>& object, const QString& name)
{
    try {
        return object->getIDsOfNames({name}).value(0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<OleVariant> fetch(const std::shared_ptr<Dispatch>& object, DispId member)
{
    try {
        return object->invoke(member, InvokeKind::PropertyGet, {}, {});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Resolves "A.B.C" from `object`: each leading segment that resolves to an
// object moves the target on; the first that does not stops there, and the
// rest of the path is the member name.
std::pair<std::shared_ptr<Dispatch>, QString> resolvePath(std::shared_ptr<Dispatch> object, QString path)
{
    // For "TextColor.RGB": TextColor is looked up and fetched; if it is an object the loop
    // continues on it with "RGB", which has no dot and returns {TextColor object, "RGB"}. If not,
    // {root, "RGB"} is returned and the head segment is dropped.
    while (true) {
        const int dot = path.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return {object, path};
        const QString head = path.left(dot);
        const QString rest = path.mid(dot + 1);
        std::shared_ptr<Dispatch> next;
        if (const auto id = lookUp(object, head))
            if (const auto value = fetch(object, *id))
                next = dispatchOf(*value);
        if (!next)
            return {object, rest};
        object = std::move(next);
        path = rest;
    }
}

} // namespace

void TOfficeDialogArguments_OLE::BindArgumentsToOLE(const TOfficeDialogArguments& aArguments, const OleVariant& aOLE)
{
    const std::shared_ptr<Dispatch> root = dispatchOf(aOLE);
    for (const QString& name : aArguments.ArgumentNames()) {
        const OleVariant value = aArguments.GetOfficeValue(name);
        if (value.isEmpty())
            continue;
        // Raised only once a set argument is reached, so a set with nothing set binds to any
        // target without error.
        if (!root)
            throw ole::EOleSysError(ole::E_POINTER_);
        const QString path = isBuiltInDialog(root) ? name : aArguments.GetOLEName(name);
        const auto [target, member] = resolvePath(root, path);
        const auto id = lookUp(target, member);
        if (!id)
            continue;
        const auto current = fetch(target, *id);
        if (!current)
            continue;
        // An EMPTY current value gives no type to aim at, so the value goes as stored; otherwise a
        // VT_BOOL flag, say, is changed to VT_I4 when the member reads as VT_I4.
        const OleVariant converted = current->isEmpty() ? value : value.changeType(current->vt());
        target->invoke(*id, InvokeKind::PropertyPut, {}, {{ole::DISPID_PROPERTYPUT, converted}});
    }
}

void TOfficeDialogArguments_OLE::BindOLEToArguments(const OleVariant& aOLE, TOfficeDialogArguments& aArguments)
{
    const std::shared_ptr<Dispatch> object = dispatchOf(aOLE);
    if (!object)
        return;
    // Names are used as they are, neither OLEName nor dotted paths, so only members named like the
    // arguments are read.
    for (const QString& name : aArguments.ArgumentNames()) {
        const auto id = lookUp(object, name);
        if (!id)
            continue;
        if (const auto value = fetch(object, *id))
            aArguments.SetOfficeValue(name, *value);
    }
}

} // namespace scribane::officedialogs
