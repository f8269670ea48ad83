#pragma once
// The form in which the rest of the program uses SharePoint: an object bound
// to one working address (a file or a folder of a document library) and the
// user name and password carried in it, and its log-in variant, which lets
// the user enter or correct address, user name and password in a dialog.
//
// Objects are made through a replaceable factory (tests install a double).
// Until the remote operations exist, the default factory's objects fail
// every operation with "SharePoint access is not available in this version",
// reported as the caller's error behaviour asks; their log-in dialog shows
// that text and counts as cancelled.
//
// With remembered log-ons, a log-on that succeeded (the dialog's included)
// is kept in the process's credential store under scheme, host and user, so
// callers keep addresses with the user name but without the password.

#include "sharepoint/sharepoint_types.h"

#include <QString>

#include <functional>
#include <memory>

namespace scribane {

// The failure text of the default factory's objects.
QString SharePointUnavailableText();

class TEasySharePoint {
public:
    // Start and progress of a step (its text); the end of the outermost step.
    using TWorkEvent = std::function<void(TEasySharePoint& sender, const QString& work)>;
    using TFinishEvent = std::function<void(TEasySharePoint& sender)>;

    virtual ~TEasySharePoint();
    TEasySharePoint(const TEasySharePoint&) = delete;
    TEasySharePoint& operator=(const TEasySharePoint&) = delete;

    // ---- the working address
    // Takes the address apart: user name and password into UserName and
    // Password, the address without them (and without bookmark) into
    // UrlNoCredentials, its UNC form into UNC. An empty address clears all
    // five. `errorBehavior` is accepted and not stored: ebDefault stays
    // ebIgnore for the object's whole life.
    virtual void SetWorkingUrl(const QString& urlWithCredentials, bool rememberLogin, TErrorBehavior errorBehavior);
    // The same for an address with or without credentials.
    void SetGenericWorkingUrl(const QString& url, bool rememberLogin, TErrorBehavior errorBehavior);
    void ClearWorkingUrl();

    QString UserName() const { return FUserName; }
    QString Password() const { return FPassword; }
    QString UrlNoCredentials() const { return FUrlNoCredentials; }
    QString UrlWithCredentials() const { return FUrlWithCredentials; }
    QString UNC() const { return FUNC; }
    bool RememberLogin() const { return FRememberLogin; }

    // ---- operations on the working address; false when they fail
    virtual bool Auth(TErrorBehavior errorBehavior, bool force) = 0;
    // The local file onto the working address.
    virtual bool Upload(const QString& localFile, bool failIfExists, TErrorBehavior errorBehavior) = 0;
    virtual bool DeleteFile(TErrorBehavior errorBehavior) = 0;
    // Moves the local file onto the working address.
    virtual bool RenameFile(const QString& localFile, TErrorBehavior errorBehavior) = 0;
    virtual bool CheckInFile(TSharePointCheckingType checkinType, TErrorBehavior errorBehavior) = 0;
    virtual bool RequiresCheckout() = 0;
    // The failures since the last successful log-on, one per line.
    virtual QString GetErrors() const = 0;

    // ---- work events (run in the main thread)
    TWorkEvent OnStartWork;
    TWorkEvent OnProgressWork;
    TFinishEvent OnFinishWork;

protected:
    TEasySharePoint() = default;
    // ebDefault resolved to the object's default.
    static TErrorBehavior effective(TErrorBehavior errorBehavior);
    // A failure as `errorBehavior` asks: always logged; shown or raised
    // when asked.
    static void reportFailure(const QString& text, TErrorBehavior errorBehavior);

private:
    QString FUserName;
    QString FPassword;
    QString FUrlNoCredentials;
    QString FUrlWithCredentials;
    QString FUNC;
    bool FRememberLogin = true;
};

// The log-in variant: main thread only.
class TEasySharePointUI : public TEasySharePoint {
public:
    // The log-in dialog on this object: true when it closed with OK (the
    // working address then carries what the user entered); when cancelled
    // the working address is cleared.
    virtual bool ShowUIAuth() = 0;

protected:
    TEasySharePointUI() = default;
};

// How an object is made: its first working address (may be empty), log-ons
// remembered, the error behaviour (accepted, see SetWorkingUrl), whether it
// runs in a worker thread and whether it shows a progress dialog.
struct TEasySharePointOptions {
    QString url;
    bool rememberLogin = true;
    TErrorBehavior errorBehavior = TErrorBehavior::ebIgnore;
    bool multiThreaded = false;
    bool showWorkProgress = false;
};

class ISharePointFactory {
public:
    virtual ~ISharePointFactory() = default;
    virtual std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions& options) = 0;
    // Main thread only: raises "PROGRAMMING ERROR: created VCL form from
    // non-main thread." elsewhere.
    virtual std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions& options) = 0;
};

// The factory in use.
ISharePointFactory& SharePointFactory();
// Installs a factory (null: the default one) and returns the previous one
// (null when that was the default).
std::shared_ptr<ISharePointFactory> SetSharePointFactory(std::shared_ptr<ISharePointFactory> factory);

// An address with its password taken out (the user name stays); any other
// text, and an address without password, unchanged.
QString UrlWithoutPassword(const QString& text);

// The UNC form of an http(s) address, without credentials:
// "\\host\path\file", "\\host@SSL\path\file" for https, a port other than
// the default as "@<port>" after the host. Empty for an empty address.
QString UncFromUrl(const QString& url);

} // namespace scribane
