/*
 * Turns automation result codes into exceptions or answers, and uses that check to fetch a running
 * registered object. GetRunningObject converts the lookup's error into a code and passes it to
 * CheckComResult with the caller's mode. It then does the same for the IDispatch query.
 */
#include "platform/ole/com_utils.h"

#include "platform/ole/progid.h"

namespace scribane::ole {

bool CheckComResult(HResult hr, int mode)
{
    const bool failed = hr < 0;
    switch (mode) {
    case comCheckRaise:
        if (failed)
            throw EOleSysError(hr);
        return false;
    case comCheckAbort:
        if (failed)
            throw EComCallFailed(QStringLiteral("COM Operation Failed"));
        return false;
    case comCheckAnswer:
        return failed;
    default:
        throw ENotImplemented(QStringLiteral("Not Implemented"));
    }
}

OleObject GetRunningObject(const QString& progId, int mode)
{
    if (!isProgIdRegistered(progId))
        throw EOleSysError(QStringLiteral("%1, ProgID: \"%2\"").arg(oleErrorText(CO_E_CLASSSTRING), progId),
                           CO_E_CLASSSTRING);
    OleObject running;
    HResult hr = S_OK_;
    try {
        running = getActiveOleObject(progId);
    } catch (const EOleSysError& e) {
        // A non-negative code inside a raised error would read as success, so it becomes E_FAIL_.
        hr = e.errorCode() < 0 ? e.errorCode() : E_FAIL_;
    }
    if (CheckComResult(hr, mode))
        return OleObject();
    OleObject dispatch = running.queryInterface(QStringLiteral("IDispatch"));
    if (CheckComResult(dispatch.isNull() ? E_NOINTERFACE_ : S_OK_, mode))
        return OleObject();
    return dispatch;
}

} // namespace scribane::ole
