#pragma once
// The interface behind an automation object: names are resolved to ids
// (ignoring letter case, never trimmed), then invoked as property get, property
// put or method call with positional and named arguments.

#include "platform/ole/ole_variant.h"

#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace scribane::ole {

using DispId = std::int32_t;
inline constexpr DispId DISPID_VALUE = 0;          // the default member (Item)
inline constexpr DispId DISPID_PROPERTYPUT = -3;   // the named argument of a put
inline constexpr DispId DISPID_UNKNOWN = -1;

enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4 };

struct NamedArgument {
    QString name;
    OleVariant value;
};

struct DispatchArgument {
    DispId id; // the parameter's id (its position), or DISPID_PROPERTYPUT
    OleVariant value;
};

// What a call whose failure its caller expects answers (Dispatch::tryInvoke):
// its value, or the OLE error it would have raised.
struct OleAnswer {
    OleVariant value;
    std::optional<OleFailure> failure;

    bool failed() const { return failure.has_value(); }
    // The value; raises the failure as the call made the ordinary way would.
    OleVariant valueOrRaise() const;
};

class Dispatch : public std::enable_shared_from_this<Dispatch> {
public:
    virtual ~Dispatch() = default;

    // Resolves a member name followed by the names of named arguments.
    // Raises EOleSysError DISP_E_UNKNOWNNAME when any name is unknown.
    virtual QList<DispId> getIDsOfNames(const QStringList& names) = 0;
    // The id of one member name (no argument names); the default asks
    // getIDsOfNames and raises as it does.
    virtual DispId idOfName(const QString& name);
    // Runs a member: `positional` in source order, `named` by parameter id.
    virtual OleVariant invoke(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                              const QList<DispatchArgument>& named) = 0;
    // A call whose failure the caller expects (a member a collection lacks):
    // the member's own OLE error comes back in the answer instead of being
    // raised, with the code and message invoke would raise. Errors that are
    // not the call's own still raise: a posted call's error passed on
    // (EOleSysError::postedMember), an error with an inner exception, any
    // other exception, a host that is gone. The default runs invoke and
    // catches; objects that can refuse without throwing do better.
    virtual OleAnswer tryInvoke(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                                const QList<DispatchArgument>& named);
    // A call whose result the caller does not read. An object of another
    // process may hold it back and send it ahead of the next call that needs
    // an answer; an error it raises is then raised by that call, marked with
    // the posted member (EOleSysError::postedMember). The default runs it now.
    virtual void post(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                      const QList<DispatchArgument>& named);
    // A property get (or, as `kind` says, a method call such as a
    // collection's Item) that gives an object, handed over before its answer
    // (as post holds calls back). When the call fails or gives no object,
    // the error is raised as a posted call's, and again by every call on the
    // object handed over. The default runs it now; no object raises E_POINTER_.
    virtual std::shared_ptr<Dispatch> postGetObject(DispId member, const QList<OleVariant>& positional,
                                                    InvokeKind kind = InvokeKind::PropertyGet);
    // Another interface of the same object, or null (E_NOINTERFACE). The
    // default answers "IDispatch" and "IUnknown" (by name or IID) with the
    // object itself.
    virtual std::shared_ptr<Dispatch> queryInterface(const QString& iid);
    // What objects whose names resolve alike have in common: objects giving
    // the same key resolve every list of names (a member's, then its
    // arguments') to the same ids and take the same parameters for each id,
    // so ids found on one hold for them all. A key stays unique while the
    // process runs. Null (the default): the object's names are its own.
    virtual const void* memberClass() const { return nullptr; }
    // The id of the process the object lives in; 0 when it lives in this
    // process (the default). Only a Word a job started by its own process
    // may ever be ended.
    virtual std::int64_t serverProcessId() const { return 0; }
    // True once the process the object lives in has gone (it ended, crashed
    // or was ended): every call then fails. Never for an object in this process.
    virtual bool isServerGone() const { return false; }
};

// An automation object built from a table of members. Derived classes add
// their members in their constructor (or in an init step); a call reaches its
// handler with arguments already placed by parameter position, omitted ones
// given as OleVariant::missing(), so a handler always gets one argument per
// declared parameter.
//
// Member ids count from 1 in the order members were added; DISPID_VALUE
// reaches the default member. Adding a member under a name already there
// (ignoring case) replaces it and keeps its id. invoke() raises EOleSysError:
// - DISP_E_MEMBERNOTFOUND for an unknown id, a put on a method or on a
//   property without setter, a get of a property without getter;
// - DISP_E_BADPARAMCOUNT for more positional arguments than parameters;
// - DISP_E_PARAMNOTFOUND for a named argument id that is no parameter;
// - E_INVALIDARG_ for an argument given twice (positionally and by name);
// - DISP_E_PARAMNOTOPTIONAL for a put without its DISPID_PROPERTYPUT value.
// A get or a call of a method runs it; a call of a property reads it (as
// clients that invoke with METHOD|PROPERTYGET expect). Whatever a handler
// throws passes through unchanged.
//
// A refusable property's getter answers a failure instead of raising it:
// tryInvoke hands that failure back without a throw, invoke raises it.
//
// Objects whose tables were built by the same steps (the same names added in
// the same order, with the same parameters and kinds, the same default
// member) share their memberClass(). A class that resolves names otherwise
// than by its table answers null there.
class DispatchObject : public Dispatch {
public:
    using Arguments = QList<OleVariant>;
    using Getter = std::function<OleVariant(const Arguments&)>;
    using RefusableGetter = std::function<OleAnswer(const Arguments&)>;
    using Setter = std::function<void(const OleVariant& value, const Arguments&)>;
    using Method = std::function<OleVariant(const Arguments&)>;

    QList<DispId> getIDsOfNames(const QStringList& names) override;
    DispId idOfName(const QString& name) override;
    OleVariant invoke(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                      const QList<DispatchArgument>& named) override;
    OleAnswer tryInvoke(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                        const QList<DispatchArgument>& named) override;
    const void* memberClass() const override;

protected:
    // A property with an optional setter and optional index parameters.
    void addProperty(const QString& name, Getter get, Setter put = {}, const QStringList& parameters = {});
    // A property whose getter may refuse a call (a collection's Item for a
    // member it lacks) by answering a failure.
    void addRefusableProperty(const QString& name, RefusableGetter get, Setter put = {}, const QStringList& parameters = {});
    // A method with its parameter names in positional order. Calling a
    // property-less method with a get also runs it (as Automation allows).
    void addMethod(const QString& name, const QStringList& parameters, Method run);
    // Makes `name` the default member (DISPID_VALUE), e.g. "Item".
    void setDefaultMember(const QString& name);

private:
    struct Member;
    struct Layout;
    enum class MemberKind : std::uint8_t;
    // The steps that built the table so far; null once there were more
    // tables than the process keeps shapes of (the object's names are then
    // its own).
    const Layout* FLayout = emptyLayout();
    static const Layout* emptyLayout();
    std::vector<std::shared_ptr<Member>> FMembers;
    std::shared_ptr<Member> FDefaultMember;
    // Members found by name lately, by where the name's characters lie:
    // callers mostly pass the same literal each time.
    mutable std::array<Member*, 8> FRecent{};
    Member* find(DispId id) const;
    Member* findByName(const QString& name) const;
    void addMember(std::shared_ptr<Member> member, MemberKind kind);
};

} // namespace scribane::ole
