#pragma once
// The sessions of the run, kept per server and credentials: what a server
// asked for once (its log-on method and challenge) goes with every later
// request to it, as neon answers a challenge it knows before being refused
// again. An upload then carries the credentials from the first byte, which
// servers that refuse a request before reading its body need.
//
// A session serves one operation at a time: a lease takes it out of the
// pool and gives it back when it ends; two threads at one server at once
// get a session each.

#include "platform/webdav/webdav_session.h"

#include <QString>

#include <memory>

namespace scribane::platform {

class WebDavSessionLease {
public:
    // A session to the server of `url` (scheme, host and port) with these
    // credentials: one of the run's, or a new one.
    WebDavSessionLease(const QString& url, const QString& userName, const QString& password);
    ~WebDavSessionLease();
    WebDavSessionLease(const WebDavSessionLease&) = delete;
    WebDavSessionLease& operator=(const WebDavSessionLease&) = delete;

    WebDavSession& operator*() const { return *FSession; }
    WebDavSession* operator->() const { return FSession.get(); }
    // The session is closed at the lease's end instead of being kept (its
    // credentials were refused, say).
    void discard() { FDiscarded = true; }

private:
    QString FKey;
    std::unique_ptr<WebDavSession> FSession;
    bool FDiscarded = false;
};

// Closes the kept sessions of the server of `url` with these credentials: a
// log-on given up takes its password with it.
void ClearWebDavSessions(const QString& url, const QString& userName, const QString& password);

} // namespace scribane::platform
