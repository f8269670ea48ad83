#pragma once
// Checking the result codes of automation calls in one of three ways, and
// finding the object another program registered as running.

#include "platform/ole/ole_object.h"
#include "platform/ole/ole_errors.h"

namespace scribane::ole {

// The silent exception of a failed call checked in mode comCheckAbort.
SCRIBANE_EXCEPTION_CLASS(EComCallFailed, EAbort);

// How CheckComResult treats a failing result (a negative HRESULT).
inline constexpr int comCheckRaise = 0;  // raises EOleSysError with the code's text
inline constexpr int comCheckAbort = 1;  // raises EComCallFailed "COM Operation Failed"
inline constexpr int comCheckAnswer = 2; // answers true, never raises

// False for a succeeding `hr`; for a failing one raises or answers true by
// `mode`. Any other mode raises "Not Implemented".
bool CheckComResult(HResult hr, int mode);

// The running object registered for `progId`, as its IDispatch interface.
// A ProgID without a class always raises (CO_E_CLASSSTRING). When no object
// runs, or it has no IDispatch, mode comCheckAnswer gives Nothing and the
// other modes raise as CheckComResult does.
OleObject GetRunningObject(const QString& progId, int mode);

} // namespace scribane::ole
