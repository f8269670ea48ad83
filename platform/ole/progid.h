#pragma once
// Creating automation objects by ProgID. Servers (the Word stand-in, ...)
// register a factory for their ProgIDs; running objects the user started can
// be registered to be found by getActiveOleObject.

#include "platform/ole/ole_object.h"

#include <functional>

namespace scribane::ole {

// Makes a new server object for `progId` (as asked, e.g. "Word.Application.12").
using OleFactory = std::function<std::shared_ptr<Dispatch>(const QString& progId)>;

// Where a server's objects live: in this process, or in a process of their
// own (a local server, such as a Word host).
enum class ServerContext { InProcess, LocalServer };

// Registers `factory` for a ProgID, matched ignoring case. A pattern ending in
// ".*" covers every versioned ProgID below it ("Word.Application.*"). A
// ProgID may have both an in-process and a local server.
void registerProgId(const QString& progId, OleFactory factory,
                    ServerContext context = ServerContext::InProcess);
// Removes both servers of the ProgID, or the one of `context`.
void unregisterProgId(const QString& progId);
void unregisterProgId(const QString& progId, ServerContext context);

// A new object of a registered ProgID; an unknown one raises EOleSysError
// CO_E_CLASSSTRING with the message `Invalid class string, ProgID: "<id>"`.
// An exact registration wins over a pattern, a longer pattern over a shorter
// one. The factory runs outside the table's lock; what it throws passes
// through, and a factory that returns null raises E_NOINTERFACE_.
// A local server is used when the ProgID has one, else the in-process one.
OleObject createOleObject(const QString& progId);
// An object of the ProgID's in-process server only (a private Word that
// never leaves this process); raises as createOleObject without one.
OleObject createInProcessOleObject(const QString& progId);
// Whether createOleObject knows `progId` (the ProgID has a class).
bool isProgIdRegistered(const QString& progId);

// The running object registered for a ProgID; raises EOleSysError
// MK_E_UNAVAILABLE when there is none. A versioned ProgID also finds the
// object registered under its version-independent form ("Word.Application.16"
// finds "Word.Application"). Registering Nothing revokes.
OleObject getActiveOleObject(const QString& progId);
void registerActiveObject(const QString& progId, const OleObject& object);
// Where getActiveOleObject looks when nothing is registered in this process
// (the running servers of other processes); the lookup answers Nothing when
// it finds none. An empty function removes it.
void setRunningObjectLookup(std::function<OleObject(const QString& progId)> lookup);
void revokeActiveObject(const QString& progId);

} // namespace scribane::ole
