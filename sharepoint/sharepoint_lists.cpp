#include "sharepoint/sharepoint.h"

// The Lists web service calls of TSharePoint: check-out, undo, check-in and
// whether a library demands check-out. Until the service client exists they
// fail with "not available".

namespace scribane {

namespace {

const QString NotAvailable = QStringLiteral("The SharePoint Lists service is not available in this version");

} // namespace

bool TSharePoint::CheckOutFile(const QString& url, const QString&, const QString&, TErrorBehavior errorBehavior)
{
    StartWork(QStringLiteral("CheckOutFile"));
    RecordError(NotAvailable);
    ReportFailure(QStringLiteral("CheckOutFile"), url, QString(), errorBehavior);
    FinishWork(false);
    return false;
}

bool TSharePoint::UndoCheckOut(const QString& url, const QString&, const QString&, TErrorBehavior errorBehavior)
{
    StartWork(QStringLiteral("UndoCheckOut"));
    RecordError(NotAvailable);
    ReportFailure(QStringLiteral("UndoCheckOut"), url, QString(), errorBehavior);
    FinishWork(false);
    return false;
}

bool TSharePoint::CheckInFile(const QString& url, const QString&, const QString&, const QString&,
                              TSharePointCheckingType, TErrorBehavior errorBehavior)
{
    StartWork(QStringLiteral("CheckInFile"));
    RecordError(NotAvailable);
    ReportFailure(QStringLiteral("CheckInFile"), url, QString(), errorBehavior);
    FinishWork(false);
    return false;
}

bool TSharePoint::RequiresCheckout(const QString&, const QString&, const QString&)
{
    return false;
}

} // namespace scribane
