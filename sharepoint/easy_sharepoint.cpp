/*
 * Implements the address-bound SharePoint object, its log-in variant, objects whose every
 * operation fails, and the process-wide factory switch. TEasySharePoint splits its working address
 * once, in SetWorkingUrl, into user name, password, bare address and UNC name. Each operation then
 * hands those fields, with the resolved error behaviour, to the matching TSharePoint call. The
 * installed factory is a shared pointer under a mutex; until one is installed, SharePointFactory
 * answers with a static factory of failing objects.
 */
#include "sharepoint/easy_sharepoint.h"

#include "foundation/context/registration.h"
#include "foundation/logging/call_stack.h"
#include "foundation/logging/logging.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/messages.h"
#include "platform/rtl/exception.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/unc_names.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/sharepoint_auth_form.h"
#include "sharepoint/url_credentials.h"


#include <mutex>

namespace scribane {

namespace {

// Logs the programming error with the call stack and raises it.
[[noreturn]] void refuseOffMainThread(const QString& text)
{
    DefaultLogger()->logError(text + QStringLiteral("\r\n") + currentCallStack(1));
    throw Exception(text);
}

QString folderPart(const QString& path)
{
    // Cuts after the last separator of either kind: "\\host\lib\a.docx" gives "\\host\lib\". With
    // no separator, both searches give -1 and the result is empty.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.left(cut + 1);
}

} // namespace

// ---- TEasySharePoint

TEasySharePoint::TEasySharePoint() : TSharePoint(false, false)
{
    // Both constructors forward, so handlers set on this object always see the base class's
    // events.
    forwardEvents();
}

TEasySharePoint::TEasySharePoint(const QString& urlWithCredentials, bool rememberLogin, TErrorBehavior errorBehavior,
                                 bool multiThreaded, bool showWorkProgress)
    : TSharePoint(multiThreaded, showWorkProgress)
{
    forwardEvents();
    // Only a non-empty address is checked against the limits; an empty one makes an object with no
    // working address.
    if (!urlWithCredentials.isEmpty())
        CheckUrlLimits(urlWithCredentials);
    SetWorkingUrl(urlWithCredentials, rememberLogin, errorBehavior);
}

TEasySharePoint::~TEasySharePoint() = default;

void TEasySharePoint::forwardEvents()
{
    // Each lambda captures `this` and passes it as the sender in place of the base reference; a
    // handler left empty is skipped.
    TSharePoint::OnStartWork = [this](TSharePoint&, const QString& work) {
        if (OnStartWork)
            OnStartWork(*this, work);
    };
    TSharePoint::OnProgressWork = [this](TSharePoint&, const QString& work) {
        if (OnProgressWork)
            OnProgressWork(*this, work);
    };
    TSharePoint::OnFinishWork = [this](TSharePoint&) {
        if (OnFinishWork)
            OnFinishWork(*this);
    };
}

void TEasySharePoint::SetWorkingUrl(const QString& urlWithCredentials, bool rememberLogin, TErrorBehavior)
{
    QString userName;
    QString password;
    // The bare address is the key for both the password lookup and the UNC name.
    const QString noCredentials = scribane::UrlNoCredentials(urlWithCredentials, &userName, &password);
    // A password in the address is kept for the run; an address with the
    // user name alone takes the one kept for it.
    if (!password.isEmpty())
        RememberUrlPassword(noCredentials, userName, password);
    else if (const auto remembered = RememberedUrlPassword(noCredentials, userName))
        password = *remembered;
    // Handed back with the user name at most: the password stays in FPassword.
    FUrlWithCredentials =
        password.isEmpty() ? urlWithCredentials : scribane::UrlWithCredentials(noCredentials, userName, QString());
    FUrlNoCredentials = noCredentials;
    FUserName = userName;
    FPassword = password;
    // Every operation below works on this UNC name rather than on the address.
    FUNC = GetUNCFromURL(noCredentials);
    FRememberLogin = rememberLogin;
}

void TEasySharePoint::SetGenericWorkingUrl(const QString& url, bool rememberLogin, TErrorBehavior errorBehavior)
{
    SetWorkingUrl(url, rememberLogin, errorBehavior);
}

void TEasySharePoint::ClearWorkingUrl()
{
    // Clearing also resets RememberLogin to true.
    SetWorkingUrl(QString(), true, TErrorBehavior::ebDefault);
}

TErrorBehavior TEasySharePoint::effective(TErrorBehavior errorBehavior) const
{
    // FErrorBehavior stays ebIgnore, so ebDefault resolves to ebIgnore; any other value passes
    // through unchanged.
    return errorBehavior == TErrorBehavior::ebDefault ? FErrorBehavior : errorBehavior;
}

bool TEasySharePoint::Auth(TErrorBehavior errorBehavior, bool force)
{
    return TSharePoint::Auth(FUNC, FUserName, FPassword, FRememberLogin, effective(errorBehavior), force);
}

bool TEasySharePoint::Upload(const QString& localFile, bool failIfExists, TErrorBehavior errorBehavior)
{
    return TSharePoint::Upload(localFile, FUNC, FUserName, FPassword, failIfExists, FRememberLogin,
                               effective(errorBehavior));
}

bool TEasySharePoint::Download(const QString& localFile, bool failIfExists, bool preserveFileDate,
                               TErrorBehavior errorBehavior)
{
    return TSharePoint::Download(FUNC, localFile, FUserName, FPassword, failIfExists, preserveFileDate,
                                 FRememberLogin, effective(errorBehavior));
}

bool TEasySharePoint::DeleteFile(TErrorBehavior errorBehavior)
{
    return TSharePoint::DeleteFile(FUNC, FUserName, FPassword, FRememberLogin, effective(errorBehavior));
}

bool TEasySharePoint::RenameFile(const QString& localFile, TErrorBehavior errorBehavior)
{
    return TSharePoint::RenameFile(localFile, FUNC, FUserName, FPassword, FRememberLogin, effective(errorBehavior));
}

bool TEasySharePoint::GetFileDate(platform::FileTime* creationTime, platform::FileTime* lastWriteTime,
                                  platform::FileTime* lastAccessTime, TErrorBehavior errorBehavior)
{
    return TSharePoint::GetFileDate(FUNC, FUserName, FPassword, creationTime, lastWriteTime, lastAccessTime,
                                    FRememberLogin, effective(errorBehavior));
}

bool TEasySharePoint::SetFileDate(const platform::FileTime* creationTime, const platform::FileTime* lastWriteTime,
                                  const platform::FileTime* lastAccessTime, TErrorBehavior errorBehavior)
{
    return TSharePoint::SetFileDate(FUNC, FUserName, FPassword, creationTime, lastWriteTime, lastAccessTime,
                                    FRememberLogin, effective(errorBehavior));
}

bool TEasySharePoint::FindFirst(int attr, TSharePointSearchRec& searchRec, TErrorBehavior errorBehavior)
{
    return TSharePoint::FindFirst(FUNC, FUserName, FPassword, attr, searchRec, FRememberLogin,
                                  effective(errorBehavior));
}

bool TEasySharePoint::FindFirst(const QString& fileSpec, int attr, TSharePointSearchRec& searchRec,
                                TErrorBehavior errorBehavior)
{
    const bool hasFolder = fileSpec.contains(QLatin1Char('\\')) || fileSpec.contains(QLatin1Char('/'));
    // A mask alone is a name: it joins the UNC name encoded as one.
    const QString mask = hasFolder ? fileSpec : folderPart(FUNC) + platform::encodePathName(fileSpec);
    return TSharePoint::FindFirst(mask, FUserName, FPassword, attr, searchRec, FRememberLogin,
                                  effective(errorBehavior));
}

bool TEasySharePoint::CheckOutFile(TErrorBehavior errorBehavior)
{
    // The check-out calls pass no RememberLogin, unlike the file operations.
    return TSharePoint::CheckOutFile(FUNC, FUserName, FPassword, effective(errorBehavior));
}

bool TEasySharePoint::UndoCheckOut(TErrorBehavior errorBehavior)
{
    return TSharePoint::UndoCheckOut(FUNC, FUserName, FPassword, effective(errorBehavior));
}

bool TEasySharePoint::CheckInFile(TSharePointCheckingType checkinType, TErrorBehavior errorBehavior)
{
    // Built on each call, from the program name at that moment.
    const QString comment = QStringLiteral("Checked in by ") + GetProgramName() + QStringLiteral(" from Quorvel");
    return TSharePoint::CheckInFile(FUNC, comment, FUserName, FPassword, checkinType, effective(errorBehavior));
}

bool TEasySharePoint::RequiresCheckout()
{
    return TSharePoint::RequiresCheckout(FUNC, FUserName, FPassword);
}

QString TEasySharePoint::GetErrors() const
{
    return TSharePoint::GetErrors();
}

// ---- TEasySharePointUI

TEasySharePointUI::TEasySharePointUI() = default;

TEasySharePointUI::TEasySharePointUI(const QString& urlWithCredentials, bool rememberLogin,
                                     TErrorBehavior errorBehavior, bool multiThreaded, bool showWorkProgress)
    : TEasySharePoint(urlWithCredentials, rememberLogin, errorBehavior, multiThreaded, showWorkProgress)
{
    // Made at construction; the protected constructor leaves it null, and ShowUIAuth then creates
    // it on first use.
    FAuthWindow = createForm<TfrmSharePointAuth>();
}

TEasySharePointUI::~TEasySharePointUI()
{
    // Reset here, so the form is destroyed while the whole object still exists.
    FAuthWindow.reset();
}

bool TEasySharePointUI::ShowUIAuth()
{
    // The thread check comes first, so even service mode raises off the main thread.
    if (!isMainThread())
        refuseOffMainThread(QStringLiteral("PROGRAMMING ERROR: showing VCL form from non-main thread."));
    // No one could answer the dialog: counts as cancelled, showing nothing.
    if (IsServiceMode()) {
        ClearWorkingUrl();
        return false;
    }
    if (!FAuthWindow)
        FAuthWindow = createForm<TfrmSharePointAuth>();
    // Given the object itself, so the dialog can set the working address.
    const bool ok = FAuthWindow->Execute(*this, QString());
    if (!ok)
        ClearWorkingUrl();
    return ok;
}

QString UrlWithoutPassword(const QString& text)
{
    // Text without "://" is taken as no address. A parse that raises an Exception also leaves the
    // text unchanged.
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
    // An empty address gives an empty name without being parsed.
    return url.isEmpty() ? QString() : platform::uncFromUrl(UrlNoCredentials(url));
}

QString SharePointUnavailableText()
{
    return QStringLiteral("SharePoint access is not available in this version");
}

// ---- the factories

namespace {

// Every operation fails without reaching any server: the default objects,
// until the program installs the real ones.
class TUnavailableSharePoint final : public TEasySharePointUI {
public:
    bool Auth(TErrorBehavior errorBehavior, bool) override { return fail(errorBehavior); }
    bool Upload(const QString&, bool, TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool Download(const QString&, bool, bool, TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool DeleteFile(TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool RenameFile(const QString&, TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool GetFileDate(platform::FileTime*, platform::FileTime*, platform::FileTime*, TErrorBehavior errorBehavior) override
    {
        return fail(errorBehavior);
    }
    bool SetFileDate(const platform::FileTime*, const platform::FileTime*, const platform::FileTime*,
                     TErrorBehavior errorBehavior) override
    {
        return fail(errorBehavior);
    }
    bool FindFirst(int, TSharePointSearchRec&, TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool FindFirst(const QString&, int, TSharePointSearchRec&, TErrorBehavior errorBehavior) override
    {
        return fail(errorBehavior);
    }
    bool CheckOutFile(TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool UndoCheckOut(TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    bool CheckInFile(TSharePointCheckingType, TErrorBehavior errorBehavior) override { return fail(errorBehavior); }
    // Answers false without recording an error.
    bool RequiresCheckout() override { return false; }
    QString GetErrors() const override { return FErrors; }
    bool ShowUIAuth() override
    {
        ShowInfo(SharePointUnavailableText());
        ClearWorkingUrl();
        return false;
    }

private:
    // Always records and logs the text, then shows it or raises it as the resolved behaviour asks.
    // ebIgnore and the rest only return false.
    bool fail(TErrorBehavior errorBehavior)
    {
        FErrors = SharePointUnavailableText();
        DefaultLogger()->logError(FErrors);
        switch (effective(errorBehavior)) {
        case TErrorBehavior::ebShowMessage:
            ShowInfo(FErrors);
            break;
        case TErrorBehavior::ebRaiseException:
            throw Exception(FErrors);
        default:
            break;
        }
        return false;
    }
    QString FErrors;
};

// Both methods make the same failing object; only the log-in variant insists on the main thread.
class TUnavailableFactory final : public ISharePointFactory {
public:
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions& options) override
    {
        return make(options);
    }
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions& options) override
    {
        if (!isMainThread())
            refuseOffMainThread(QStringLiteral("PROGRAMMING ERROR: created VCL form from non-main thread."));
        return make(options);
    }

private:
    static std::unique_ptr<TEasySharePointUI> make(const TEasySharePointOptions& options)
    {
        auto object = std::make_unique<TUnavailableSharePoint>();
        // The default constructor neither parses nor checks an address, so the options' address is
        // applied here; no form is made, since ShowUIAuth shows only a message.
        object->SetWorkingUrl(options.url, options.rememberLogin, options.errorBehavior);
        return object;
    }
};

class TSharePointObjects final : public ISharePointFactory {
public:
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions& options) override
    {
        return std::make_unique<TEasySharePoint>(options.url, options.rememberLogin, options.errorBehavior,
                                                 options.multiThreaded, options.showWorkProgress);
    }
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions& options) override
    {
        if (!isMainThread())
            refuseOffMainThread(QStringLiteral("PROGRAMMING ERROR: created VCL form from non-main thread."));
        return std::make_unique<TEasySharePointUI>(options.url, options.rememberLogin, options.errorBehavior,
                                                   options.multiThreaded, options.showWorkProgress);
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
    // The lock covers only reading the pointer; the reference is used after it is released.
    std::lock_guard guard(factoryLock());
    ISharePointFactory* factory = installedFactory().get();
    return factory ? *factory : unavailable;
}

std::shared_ptr<ISharePointFactory> SetSharePointFactory(std::shared_ptr<ISharePointFactory> factory)
{
    std::lock_guard guard(factoryLock());
    // The swap puts the new factory in place and hands the old one back to the caller; a null
    // argument brings back the default.
    std::swap(installedFactory(), factory);
    return factory;
}

std::shared_ptr<ISharePointFactory> SharePointObjectsFactory()
{
    // A new factory on each call.
    return std::make_shared<TSharePointObjects>();
}

} // namespace scribane
