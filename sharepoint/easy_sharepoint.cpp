#include "sharepoint/easy_sharepoint.h"

#include "foundation/logging/logging.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/messages.h"
#include "platform/rtl/exception.h"
#include "sharepoint/url_credentials.h"

#include <QUrl>

#include <mutex>

namespace scribane {

QString SharePointUnavailableText()
{
    return QStringLiteral("SharePoint access is not available in this version");
}

// ---- TEasySharePoint

TEasySharePoint::~TEasySharePoint() = default;

void TEasySharePoint::SetWorkingUrl(const QString& urlWithCredentials, bool rememberLogin, TErrorBehavior)
{
    QString userName;
    QString password;
    const QString noCredentials = scribane::UrlNoCredentials(urlWithCredentials, &userName, &password);
    // Handed back with the user name at most: the password stays in FPassword.
    FUrlWithCredentials = password.isEmpty() ? urlWithCredentials : scribane::UrlWithCredentials(noCredentials, userName, QString());
    FUrlNoCredentials = noCredentials;
    FUserName = userName;
    FPassword = password;
    FUNC = UncFromUrl(noCredentials);
    FRememberLogin = rememberLogin;
}

void TEasySharePoint::SetGenericWorkingUrl(const QString& url, bool rememberLogin, TErrorBehavior errorBehavior)
{
    SetWorkingUrl(url, rememberLogin, errorBehavior);
}

void TEasySharePoint::ClearWorkingUrl()
{
    SetWorkingUrl(QString(), true, TErrorBehavior::ebDefault);
}

TErrorBehavior TEasySharePoint::effective(TErrorBehavior errorBehavior)
{
    return errorBehavior == TErrorBehavior::ebDefault ? TErrorBehavior::ebIgnore : errorBehavior;
}

void TEasySharePoint::reportFailure(const QString& text, TErrorBehavior errorBehavior)
{
    LogText(text, lvError);
    switch (effective(errorBehavior)) {
    case TErrorBehavior::ebShowMessage:
        ShowInfo(text);
        break;
    case TErrorBehavior::ebRaiseException:
        throw Exception(text);
    default:
        break;
    }
}

QString UrlWithoutPassword(const QString& text)
{
    if (!text.contains(QLatin1String("://")))
        return text;
    try {
        QString userName;
        QString password;
        const QString bare = UrlNoCredentials(text, &userName, &password);
        return password.isEmpty() ? text : UrlWithCredentials(bare, userName, QString());
    } catch (const Exception&) {
        return text;
    }
}

QString UncFromUrl(const QString& url)
{
    if (url.isEmpty())
        return QString();
    const QUrl parsed(UrlNoCredentials(url), QUrl::TolerantMode);
    QString host = parsed.host(QUrl::FullyEncoded);
    const bool secure = parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (secure)
        host += QStringLiteral("@SSL");
    const int port = parsed.port();
    if (port > 0 && port != (secure ? 443 : 80))
        host += QLatin1Char('@') + QString::number(port);
    QString path = parsed.path(QUrl::FullyEncoded);
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("\\\\") + host + path;
}

// ---- the default factory

namespace {

// Every operation fails: the remote operations are not part of this version.
class TUnavailableSharePoint final : public TEasySharePointUI {
public:
    bool Auth(TErrorBehavior errorBehavior, bool) override { return fail(errorBehavior); }
    bool Upload(const QString&, bool, TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool DeleteFile(TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool RenameFile(const QString&, TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool CheckInFile(TSharePointCheckingType, TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool RequiresCheckout() override { return false; }
    QString GetErrors() const override { return FErrors; }
    bool ShowUIAuth() override
    {
        ShowInfo(SharePointUnavailableText());
        ClearWorkingUrl();
        return false;
    }

private:
    bool fail(TErrorBehavior errorBehavior)
    {
        FErrors = SharePointUnavailableText();
        reportFailure(FErrors, errorBehavior);
        return false;
    }
    QString FErrors;
};

class TUnavailableFactory final : public ISharePointFactory {
public:
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions& options) override
    {
        return make(options);
    }
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions& options) override
    {
        if (!isMainThread())
            throw Exception(QStringLiteral("PROGRAMMING ERROR: created VCL form from non-main thread."));
        return make(options);
    }

private:
    static std::unique_ptr<TEasySharePointUI> make(const TEasySharePointOptions& options)
    {
        auto object = std::make_unique<TUnavailableSharePoint>();
        object->SetWorkingUrl(options.url, options.rememberLogin, options.errorBehavior);
        return object;
    }
};

std::mutex& factoryLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<ISharePointFactory>& installedFactory()
{
    static std::shared_ptr<ISharePointFactory> factory;
    return factory;
}

} // namespace

ISharePointFactory& SharePointFactory()
{
    static TUnavailableFactory unavailable;
    std::lock_guard guard(factoryLock());
    ISharePointFactory* factory = installedFactory().get();
    return factory ? *factory : unavailable;
}

std::shared_ptr<ISharePointFactory> SetSharePointFactory(std::shared_ptr<ISharePointFactory> factory)
{
    std::lock_guard guard(factoryLock());
    std::swap(installedFactory(), factory);
    return factory;
}

} // namespace scribane
