#include "jobmodel/legacy_url_password.h"

#include "platform/rtl/exception.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/url_credentials.h"

#include <QRegularExpression>

#include <mutex>

namespace scribane {

namespace {

std::mutex& hookLock()
{
    static std::mutex lock;
    return lock;
}

TLegacyUrlPasswordHook& hook()
{
    static TLegacyUrlPasswordHook current = &RememberUrlPassword;
    return current;
}

bool isWebAddress(const QString& AValue)
{
    return AValue.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           AValue.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

void SetLegacyUrlPasswordHook(TLegacyUrlPasswordHook AHook)
{
    std::lock_guard guard(hookLock());
    hook() = AHook ? std::move(AHook) : TLegacyUrlPasswordHook(&RememberUrlPassword);
}

QString TakeLegacyUrlPassword(const QString& AValue)
{
    const QString value = AValue.trimmed();
    if (!isWebAddress(value))
        return AValue;
    QString userName;
    QString password;
    QString address;
    try {
        address = UrlNoCredentials(value, &userName, &password);
    } catch (const Exception&) {
        return AValue;
    }
    if (password.isEmpty())
        return AValue;
    TLegacyUrlPasswordHook current;
    {
        std::lock_guard guard(hookLock());
        current = hook();
    }
    current(address, userName, password);
    return UrlWithCredentials(address, userName, QString());
}

QString TakeLegacyUrlPasswords(const QString& ALines)
{
    static const QRegularExpression lineBreak(QStringLiteral("(\r\n|\r|\n)"));
    if (!ALines.contains(QLatin1String("://")))
        return ALines;
    QString result;
    qsizetype start = 0;
    for (auto it = lineBreak.globalMatch(ALines); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += TakeLegacyUrlPassword(ALines.mid(start, match.capturedStart() - start)) + match.captured();
        start = match.capturedEnd();
    }
    return result + TakeLegacyUrlPassword(ALines.mid(start));
}

} // namespace scribane
