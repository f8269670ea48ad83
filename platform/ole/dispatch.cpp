#include "platform/ole/dispatch.h"

#include "platform/ole/lent_list.h"
#include "platform/ole/ole_object.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <typeinfo>

namespace scribane::ole {

namespace {

// Names compare by simple case folding, which keeps lengths: names of
// other lengths (most of an object's members) differ at once.
bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isOwnInterface(const QString& iid)
{
    static const QStringList names = {
        QStringLiteral("IDispatch"),
        QStringLiteral("IUnknown"),
        QStringLiteral("{00020400-0000-0000-C000-000000000046}"),
        QStringLiteral("{00000000-0000-0000-C000-000000000046}"),
    };
    for (const QString& name : names)
        if (sameName(iid, name))
            return true;
    return false;
}

// The answer of a call that raised `error`, its own failure.
OleAnswer refusedWith(const EOleSysError& error)
{
    return OleAnswer{OleVariant(), OleFailure::of(error)};
}

} // namespace

OleVariant OleAnswer::valueOrRaise() const
{
    if (failure)
        failure->raise();
    return value;
}

OleAnswer Dispatch::tryInvoke(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                              const QList<DispatchArgument>& named)
{
    try {
        return OleAnswer{invoke(member, kind, positional, named), std::nullopt};
    } catch (const EOleSysError& e) {
        // Only the call's own error, whole, becomes its answer: a class of
        // its own, an inner error or a posted call's mark would be lost.
        const bool whole = typeid(e) == typeid(EOleSysError) || typeid(e) == typeid(EOleException);
        if (!whole || !e.postedMember().isEmpty() || e.inner())
            throw;
        return refusedWith(e);
    }
}

DispId Dispatch::idOfName(const QString& name)
{
    const QList<DispId> ids = getIDsOfNames({name});
    if (ids.isEmpty())
        throw EOleSysError(DISP_E_UNKNOWNNAME);
    return ids.first();
}

void Dispatch::post(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                    const QList<DispatchArgument>& named)
{
    invoke(member, kind, positional, named);
}

std::shared_ptr<Dispatch> Dispatch::postGetObject(DispId member, const QList<OleVariant>& positional, InvokeKind kind)
{
    const OleVariant value = invoke(member, kind, positional, {});
    auto object = value.vt() == VT_DISPATCH ? value.toObject().dispatch() : nullptr;
    if (!object)
        throw EOleSysError(E_POINTER_);
    return object;
}

std::shared_ptr<Dispatch> Dispatch::queryInterface(const QString& iid)
{
    if (isOwnInterface(iid))
        return weak_from_this().lock();
    return nullptr;
}

struct DispatchObject::Member {
    QString name;
    DispId id = DISPID_UNKNOWN;
    bool isMethod = false;
    Getter get;
    RefusableGetter tryGet;
    Setter put;
    Method run;
    QStringList parameters;

    // The handler's arguments: positional ones first, named ones at their
    // parameter's position, every other one missing. `putValue` receives the
    // DISPID_PROPERTYPUT argument (and is null when none is allowed). The
    // list is the caller's own when it gives every parameter in order, else
    // `room` (empty), filled in.
    const Arguments& place(const QList<OleVariant>& positional, const QList<DispatchArgument>& named,
                           const OleVariant** putValue, Arguments& room) const
    {
        const qsizetype count = parameters.size();
        if (positional.size() > count)
            throw EOleSysError(DISP_E_BADPARAMCOUNT);
        // Every parameter given in order: the caller's list itself.
        if (named.isEmpty() && positional.size() == count)
            return positional;
        static const OleVariant omitted = OleVariant::missing();
        Arguments& arguments = room;
        arguments.reserve(count);
        arguments.append(positional);
        arguments.resize(count, omitted);
        // Which parameters are given: on the stack for the members there are.
        QVarLengthArray<bool, 32> given(count, false);
        std::fill_n(given.begin(), positional.size(), true);
        for (const DispatchArgument& argument : named) {
            if (argument.id == DISPID_PROPERTYPUT && putValue) {
                if (*putValue)
                    throw EOleSysError(E_INVALIDARG_);
                *putValue = &argument.value;
                continue;
            }
            if (argument.id < 0 || argument.id >= count)
                throw EOleSysError(DISP_E_PARAMNOTFOUND);
            if (given[argument.id])
                throw EOleSysError(E_INVALIDARG_); // the same argument twice
            arguments[argument.id] = argument.value;
            given[argument.id] = true;
        }
        return arguments;
    }
};

// Ids count from 1 in the order members were added, so an id is its
// member's place in the table.
DispatchObject::Member* DispatchObject::find(DispId id) const
{
    if (id == DISPID_VALUE)
        return FDefaultMember.get();
    if (id < 1 || static_cast<size_t>(id) > FMembers.size())
        return nullptr;
    return FMembers[static_cast<size_t>(id) - 1].get();
}

// Callers mostly spell a name as it was added: an exact match is looked for
// first, then one ignoring case (names are unique ignoring case).
DispatchObject::Member* DispatchObject::findByName(const QString& name) const
{
    Member*& recent = FRecent[(reinterpret_cast<std::uintptr_t>(name.constData()) >> 4) % FRecent.size()];
    if (recent && recent->name.size() == name.size() && recent->name == name)
        return recent;
    for (const auto& member : FMembers)
        if (member->name.size() == name.size() && member->name == name)
            return recent = member.get();
    for (const auto& member : FMembers)
        if (sameName(member->name, name))
            return member.get();
    return nullptr;
}

enum class DispatchObject::MemberKind : std::uint8_t { Method, Property, RefusableProperty, DefaultMember };

// The shape of a member table: the steps that built it, in order. Objects
// built by the same steps share one layout, and whatever follows from the
// table's names (the id of a name, the parameters of an id) holds for all of
// them. A step also knows the id its name had before it, so an object built
// like one before looks no name up. Layouts live while the process
// does: their steps are read without a lock and added under one.
struct DispatchObject::Layout {
    struct Step {
        MemberKind kind;
        QString name;
        QStringList parameters;
        DispId existing = 0; // the id of the member of that name before the step; 0: none
        const Layout* to = nullptr;
        std::atomic<const Step*> next{nullptr};
    };
    mutable std::atomic<const Step*> first{nullptr};

    // The process keeps this many layouts; tables built past them keep their
    // names to themselves.
    static constexpr int MaxLayouts = 1 << 16;

    const Step* find(MemberKind kind, const QString& name, const QStringList& parameters) const
    {
        for (const Step* step = first.load(std::memory_order_acquire); step; step = step->next.load(std::memory_order_acquire))
            if (step->kind == kind && step->name == name && step->parameters == parameters)
                return step;
        return nullptr;
    }
    // The step, added unless another thread did; null past MaxLayouts.
    const Step* add(MemberKind kind, const QString& name, const QStringList& parameters, DispId existing) const
    {
        static std::mutex adding;
        static int layouts = 1;
        std::lock_guard lock(adding);
        if (const Step* step = find(kind, name, parameters))
            return step;
        if (layouts >= MaxLayouts)
            return nullptr;
        ++layouts;
        auto* step = new Step{kind, name, parameters, existing, new Layout};
        step->next.store(first.load(std::memory_order_relaxed), std::memory_order_relaxed);
        first.store(step, std::memory_order_release);
        return step;
    }
};

const DispatchObject::Layout* DispatchObject::emptyLayout()
{
    static const Layout* const empty = new Layout;
    return empty;
}

const void* DispatchObject::memberClass() const
{
    return FLayout;
}

void DispatchObject::addMember(std::shared_ptr<Member> member, MemberKind kind)
{
    const Layout::Step* step = FLayout ? FLayout->find(kind, member->name, member->parameters) : nullptr;
    DispId replaces = 0;
    if (step) {
        replaces = step->existing;
    } else {
        if (const Member* existing = findByName(member->name))
            replaces = existing->id;
        if (FLayout)
            step = FLayout->add(kind, member->name, member->parameters, replaces);
    }
    FLayout = step ? step->to : nullptr;
    if (replaces != 0) {
        // A later definition replaces an earlier one and keeps its id.
        member->id = replaces;
        *FMembers[static_cast<size_t>(replaces) - 1] = std::move(*member);
        return;
    }
    member->id = static_cast<DispId>(FMembers.size()) + 1;
    FMembers.push_back(std::move(member));
}

namespace {

// A member with its name and parameters; the caller adds its handlers.
template <typename Member>
std::shared_ptr<Member> namedMember(const QString& name, const QStringList& parameters)
{
    auto member = std::make_shared<Member>();
    member->name = name;
    member->parameters = parameters;
    return member;
}

} // namespace

void DispatchObject::addProperty(const QString& name, Getter get, Setter put, const QStringList& parameters)
{
    auto member = namedMember<Member>(name, parameters);
    member->get = std::move(get);
    member->put = std::move(put);
    addMember(std::move(member), MemberKind::Property);
}

void DispatchObject::addRefusableProperty(const QString& name, RefusableGetter get, Setter put, const QStringList& parameters)
{
    auto member = namedMember<Member>(name, parameters);
    member->tryGet = std::move(get);
    member->put = std::move(put);
    addMember(std::move(member), MemberKind::RefusableProperty);
}

void DispatchObject::addMethod(const QString& name, const QStringList& parameters, Method run)
{
    auto member = namedMember<Member>(name, parameters);
    member->isMethod = true;
    member->run = std::move(run);
    addMember(std::move(member), MemberKind::Method);
}

void DispatchObject::setDefaultMember(const QString& name)
{
    const Layout::Step* step = FLayout ? FLayout->find(MemberKind::DefaultMember, name, {}) : nullptr;
    DispId id = step ? step->existing : 0;
    if (!step) {
        const Member* member = findByName(name);
        if (!member)
            throw EOleSysError(DISP_E_UNKNOWNNAME);
        id = member->id;
        if (FLayout)
            step = FLayout->add(MemberKind::DefaultMember, name, {}, id);
    }
    FLayout = step ? step->to : nullptr;
    FDefaultMember = FMembers[static_cast<size_t>(id) - 1];
}

DispId DispatchObject::idOfName(const QString& name)
{
    const Member* member = findByName(name);
    if (!member)
        throw EOleSysError(DISP_E_UNKNOWNNAME);
    return member->id;
}

QList<DispId> DispatchObject::getIDsOfNames(const QStringList& names)
{
    if (names.isEmpty())
        throw EOleSysError(E_INVALIDARG_);
    const Member* member = findByName(names.first());
    if (!member)
        throw EOleSysError(DISP_E_UNKNOWNNAME);
    QList<DispId> ids;
    ids.reserve(names.size());
    ids.append(member->id);
    // Callers mostly name arguments in their declared order and spelling:
    // the parameter after the last one found is tried first, then an exact
    // spelling anywhere, then one ignoring case.
    const QStringList& parameters = member->parameters;
    qsizetype next = 0;
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString& name = names[i];
        qsizetype position = -1;
        if (next < parameters.size() && parameters[next] == name)
            position = next;
        for (qsizetype p = 0; position < 0 && p < parameters.size(); ++p)
            if (parameters[p] == name)
                position = p;
        for (qsizetype p = 0; position < 0 && p < parameters.size(); ++p)
            if (sameName(parameters[p], name))
                position = p;
        if (position < 0)
            throw EOleSysError(DISP_E_UNKNOWNNAME);
        ids.append(static_cast<DispId>(position));
        next = position + 1;
    }
    return ids;
}

OleVariant DispatchObject::invoke(DispId id, InvokeKind kind, const QList<OleVariant>& positional,
                                  const QList<DispatchArgument>& named)
{
    const Member* member = find(id);
    if (!member)
        throw EOleSysError(DISP_E_MEMBERNOTFOUND);
    const int flags = static_cast<int>(kind);
    if (flags & static_cast<int>(InvokeKind::PropertyPut)) {
        if (member->isMethod || !member->put)
            throw EOleSysError(DISP_E_MEMBERNOTFOUND);
        const OleVariant* value = nullptr;
        LentList<OleVariant> room;
        const Arguments& arguments = member->place(positional, named, &value, room.list());
        if (!value)
            throw EOleSysError(DISP_E_PARAMNOTOPTIONAL);
        member->put(*value, arguments);
        return OleVariant();
    }
    if (!(flags & (static_cast<int>(InvokeKind::Method) | static_cast<int>(InvokeKind::PropertyGet))))
        throw EOleSysError(DISP_E_MEMBERNOTFOUND);
    LentList<OleVariant> room;
    const Arguments& arguments = member->place(positional, named, nullptr, room.list());
    if (member->isMethod)
        return member->run(arguments);
    if (member->tryGet)
        return member->tryGet(arguments).valueOrRaise();
    if (!member->get)
        throw EOleSysError(DISP_E_MEMBERNOTFOUND); // a write-only property
    return member->get(arguments);
}

OleAnswer DispatchObject::tryInvoke(DispId id, InvokeKind kind, const QList<OleVariant>& positional,
                                    const QList<DispatchArgument>& named)
{
    const Member* member = find(id);
    const int flags = static_cast<int>(kind);
    const bool reads = !(flags & static_cast<int>(InvokeKind::PropertyPut))
                       && (flags & (static_cast<int>(InvokeKind::Method) | static_cast<int>(InvokeKind::PropertyGet)));
    if (!member || !member->tryGet || !reads)
        return Dispatch::tryInvoke(id, kind, positional, named);
    LentList<OleVariant> room;
    const Arguments* arguments = nullptr;
    try {
        arguments = &member->place(positional, named, nullptr, room.list());
    } catch (const EOleSysError& e) {
        return refusedWith(e);
    }
    return member->tryGet(*arguments);
}

} // namespace scribane::ole
