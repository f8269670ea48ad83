#pragma once
// An object living in a Word host: each call goes to the host as one
// request on the object's connection. Member and argument names get ids of
// the connection's name table at once (no round trip); each name's text goes
// to the host once, with the first request after it was added, and calls
// name it by its place in the table. The host resolves the names itself, so
// an unknown one fails there before anything runs.
// A call with follow-up gets (ole::ChainedCalls) goes as one request.
// Posted calls wait on the connection and go ahead of its next request.

#include "platform/ole/dispatch.h"
#include "platform/olehost/host_wire.h"

#include <cstdint>
#include <memory>

namespace scribane::olehost {

class HostConnection;

class RemoteDispatch : public ole::Dispatch, public ole::ChainedCalls {
public:
    RemoteDispatch(std::shared_ptr<HostConnection> connection, std::uint32_t handle);
    ~RemoteDispatch() override;
    RemoteDispatch(const RemoteDispatch&) = delete;
    RemoteDispatch& operator=(const RemoteDispatch&) = delete;

    QList<ole::DispId> getIDsOfNames(const QStringList& names) override;
    ole::DispId idOfName(const QString& name) override;
    ole::OleVariant invoke(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                           const QList<ole::DispatchArgument>& named) override;
    // Answered by the host without a throw on either side; a posted call's
    // error that travels with it still raises.
    ole::OleAnswer tryInvoke(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                             const QList<ole::DispatchArgument>& named) override;
    void post(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
              const QList<ole::DispatchArgument>& named) override;
    std::shared_ptr<ole::Dispatch> postGetObject(ole::DispId member, const QList<ole::OleVariant>& positional,
                                                 ole::InvokeKind kind = ole::InvokeKind::PropertyGet) override;
    // One request when every follow-up is an object of this connection.
    std::optional<ole::ChainAnswers> invokeChain(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                                                 const QList<ole::DispatchArgument>& named, const QList<Get>& followUps,
                                                 ole::ChainAfterCallError afterError) override;
    // Links of a series (ole::ChainSeries) wait on the connection and go in
    // one request; meanwhile only posted calls may be made on it.
    bool takesLinks(const QList<Get>& followUps) const override;
    void queueLink(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                   const QList<ole::DispatchArgument>& named, const QList<Get>& followUps, ole::ChainAfterCallError afterError,
                   const QList<bool>& expected) override;
    bool queueAgain(const QList<ole::NamedArgument>& named) override;
    QList<ole::ChainAnswers> sendLinks(ole::SeriesRule rule, ole::HResult stopCode) override;
    // Asked of the host ("IDispatch", Word's Dialog interface...).
    std::shared_ptr<ole::Dispatch> queryInterface(const QString& iid) override;
    std::int64_t serverProcessId() const override;
    bool isServerGone() const override;

    std::uint32_t handle() const { return FHandle; }
    const std::shared_ptr<HostConnection>& connection() const { return FConnection; }
    // A promised object whose get failed (or never ran): that error; else null.
    const wire::ErrorInfo* failure() const { return FFailure ? &*FFailure : nullptr; }
    void setFailure(const wire::ErrorInfo& error) { FFailure = error; }

private:
    // The request of a call on this object.
    wire::Request callRequest(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                              const QList<ole::DispatchArgument>& named) const;
    // The request of a chained call on this object.
    wire::Request chainRequest(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                               const QList<ole::DispatchArgument>& named, const QList<Get>& followUps,
                               ole::ChainAfterCallError afterError) const;
    // A chain's reply as the answers of its call and follow-ups; an error of
    // a posted call marked with `postedMember`.
    static ole::ChainAnswers answersOf(const wire::Reply& reply, const QString& postedMember);

    std::shared_ptr<HostConnection> FConnection;
    std::uint32_t FHandle;
    std::optional<wire::ErrorInfo> FFailure;
};

} // namespace scribane::olehost
