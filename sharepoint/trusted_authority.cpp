#include "sharepoint/trusted_authority.h"

#include "foundation/context/registration.h"
#include "foundation/logging/logging.h"
#include "platform/webdav/webdav_session.h"

#include <QMutex>
#include <QSet>

namespace scribane {

void TrustConfiguredCertificateAuthority()
{
    const TRegistration* context = GetRegistrationOrNil();
    if (!context)
        return;
    const QString file = context->SharePointCertificateAuthority().trimmed();
    if (file.isEmpty())
        return;
    static QMutex lock;
    static QSet<QString> read;
    const QMutexLocker locker(&lock);
    if (read.contains(file))
        return;
    read.insert(file);
    if (platform::addTrustedCertificateFile(file))
        DefaultLogger()->logInfo(QStringLiteral("SharePoint servers may show certificates of the authority in ") + file);
    else
        DefaultLogger()->logError(QStringLiteral("The SharePointCertificateAuthority setting names ") + file +
                                  QStringLiteral(", which holds no certificate in PEM form: it is not trusted"));
}

} // namespace scribane
