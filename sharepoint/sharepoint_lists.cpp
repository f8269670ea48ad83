/*
 * Each method strips any credentials from the address and passes the user name and password to a
 * transport of its own. Failures go through RecordServiceError. The check-out, undo and check-in
 * calls bracket their work with StartWork/FinishWork and report a failure as errorBehavior says.
 * RequiresCheckout instead hands its error recorder to the service function.
 */
#include "sharepoint/sharepoint.h"

#include "platform/rtl/exception.h"
#include "sharepoint/lists_service.h"
#include "sharepoint/lists_transport.h"

// The Lists web service calls of TSharePoint: check-out, undo, check-in and
// whether a library demands check-out. Each call makes its own transport
// with the caller's credentials; its errors become entries of the error
// list (a SOAP fault as its seven fields) and never escape.

namespace scribane {

namespace {

// Runs one service call; true when it answered true. What fails goes to
// `record`.
bool runListsCall(const std::function<bool()>& call, const std::function<void(const Exception&)>& record)
{
    // A false from the call and a caught exception both come back as false. Only the exception
    // also reaches record.
    try {
        return call();
    } catch (const Exception& e) {
        record(e);
    } catch (const std::exception&) {
        // Other standard exceptions are recorded through Exception::current(), so the error list
        // has an entry for them too.
        record(*Exception::current());
    }
    return false;
}

} // namespace

void TSharePoint::RecordServiceError(const Exception& e)
{
    // A SOAP fault is recorded field by field. Any other Exception is recorded as a plain
    // exception.
    if (const auto* fault = dynamic_cast<const ERemotableException*>(&e))
        RecordSoapFault(fault->FaultActor, fault->FaultCode, fault->FaultDetail, fault->FaultReason,
                        fault->FaultReasonLang, fault->FaultNode, fault->FaultRole);
    else
        RecordException(e);
}

bool TSharePoint::CheckOutFile(const QString& url, const QString& userName, const QString& password,
                               TErrorBehavior errorBehavior)
{
    // The address sent to the service never carries credentials.
    const QString address = GetUrlNoCredentials(ToUrl(url));
    StartWork(QStringLiteral("CheckOutFile"));
    TWebDavListsTransport transport(userName, password);
    // The call runs synchronously, so the lambda can capture address and transport by reference.
    const bool ok = runListsCall([&] { return ListsCheckOutFile(address, transport); }, [this](const Exception& e) { RecordServiceError(e); });
    if (!ok)
        ReportFailure(QStringLiteral("CheckOutFile"), url, QString(), errorBehavior);
    // FinishWork runs after ReportFailure, so the work stays open while the failure is reported.
    FinishWork(ok);
    return ok;
}

bool TSharePoint::UndoCheckOut(const QString& url, const QString& userName, const QString& password,
                               TErrorBehavior errorBehavior)
{
    const QString address = GetUrlNoCredentials(ToUrl(url));
    StartWork(QStringLiteral("UndoCheckOut"));
    TWebDavListsTransport transport(userName, password);
    const bool ok = runListsCall([&] { return ListsUndoCheckOut(address, transport); }, [this](const Exception& e) { RecordServiceError(e); });
    if (!ok)
        ReportFailure(QStringLiteral("UndoCheckOut"), url, QString(), errorBehavior);
    FinishWork(ok);
    return ok;
}

bool TSharePoint::CheckInFile(const QString& url, const QString& comment, const QString& userName,
                              const QString& password, TSharePointCheckingType checkinType,
                              TErrorBehavior errorBehavior)
{
    const QString address = GetUrlNoCredentials(ToUrl(url));
    StartWork(QStringLiteral("CheckInFile"));
    TWebDavListsTransport transport(userName, password);
    const bool ok = runListsCall([&] { return ListsCheckInFile(address, comment, checkinType, transport); },
                                 [this](const Exception& e) { RecordServiceError(e); });
    if (!ok)
        ReportFailure(QStringLiteral("CheckInFile"), url, QString(), errorBehavior);
    FinishWork(ok);
    return ok;
}

bool TSharePoint::RequiresCheckout(const QString& url, const QString& userName, const QString& password)
{
    const QString address = GetUrlNoCredentials(ToUrl(url));
    TWebDavListsTransport transport(userName, password);
    // This query has no work bracket and no ReportFailure. Its errors only reach the error list
    // through the callback.
    return ListsRequiresCheckout(address, transport, [this](const Exception& e) { RecordServiceError(e); });
}

} // namespace scribane
