#pragma once
// The form in which the rest of the program uses SharePoint: an object bound
// to one working address (a file or a folder of a document library) and the
// user name and password carried in it, offering the operations of
// TSharePoint on that address, and its log-in variant, which lets the user
// enter or correct address, user name and password in a dialog.
//
// Objects are made through a replaceable factory. The default one makes
// objects that reach no server: every operation fails with "SharePoint
// access is not available in this version" (reported as the caller's error
// behaviour asks) and their log-in dialog says so and counts as cancelled.
// SharePointObjectsFactory makes the real ones; the program installs it,
// tests install it or a double.
// The object's own error behaviour is ebIgnore for its whole life, so an
// operation called with ebDefault only logs its failure and returns false;
// the caller reads GetErrors.
//
// Addresses handed back carry the user name at most: a password given in an
// address is kept by the object (Password) and by the log-on it makes, never
// in UrlWithCredentials.

#include "sharepoint/sharepoint.h"
#include "sharepoint/sharepoint_types.h"

#include <QString>

#include <functional>
#include <memory>

namespace scribane {

class TfrmSharePointAuth;

class TEasySharePoint : public TSharePoint {
public:
    // Start and progress of a step (its text); the end of the outermost step.
    // They hide TSharePoint's events, which forward to them.
    using TWorkEvent = std::function<void(TEasySharePoint& sender, const QString& work)>;
    using TFinishEvent = std::function<void(TEasySharePoint& sender)>;

    // The object on its first working address (may be empty); raises
    // (silently, after the message) when the address is over SharePoint's
    // limits.
    TEasySharePoint(const QString& urlWithCredentials, bool rememberLogin, TErrorBehavior errorBehavior,
                    bool multiThreaded, bool showWorkProgress);
    ~TEasySharePoint() override;

    // ---- the working address
    // Takes the address apart: user name and password into UserName and
    // Password, the address without them (and without bookmark) into
    // UrlNoCredentials, its UNC form into UNC; UrlWithCredentials keeps the
    // user name only. An empty address clears all five. `errorBehavior` is
    // accepted and not stored: ebDefault stays ebIgnore for the object's
    // whole life.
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
    virtual bool Auth(TErrorBehavior errorBehavior, bool force);
    // The local file onto the working address (checked out and in where the
    // library demands it).
    virtual bool Upload(const QString& localFile, bool failIfExists, TErrorBehavior errorBehavior);
    // The working address into the local file.
    virtual bool Download(const QString& localFile, bool failIfExists, bool preserveFileDate,
                          TErrorBehavior errorBehavior);
    virtual bool DeleteFile(TErrorBehavior errorBehavior);
    // Moves the local file onto the working address.
    virtual bool RenameFile(const QString& localFile, TErrorBehavior errorBehavior);
    virtual bool GetFileDate(platform::FileTime* creationTime, platform::FileTime* lastWriteTime,
                             platform::FileTime* lastAccessTime, TErrorBehavior errorBehavior);
    virtual bool SetFileDate(const platform::FileTime* creationTime, const platform::FileTime* lastWriteTime,
                             const platform::FileTime* lastAccessTime, TErrorBehavior errorBehavior);
    // The working address as the mask; continue with TSharePoint::FindNext
    // and FindClose on the same record.
    virtual bool FindFirst(int attr, TSharePointSearchRec& searchRec, TErrorBehavior errorBehavior);
    // `fileSpec` as the mask when it holds "\" or "/" (a UNC name), else the
    // folder part of the working address followed by it (a name: "a b*.docx").
    virtual bool FindFirst(const QString& fileSpec, int attr, TSharePointSearchRec& searchRec,
                           TErrorBehavior errorBehavior);
    virtual bool CheckOutFile(TErrorBehavior errorBehavior);
    virtual bool UndoCheckOut(TErrorBehavior errorBehavior);
    // With the comment "Checked in by " + program name + " from Quorvel".
    virtual bool CheckInFile(TSharePointCheckingType checkinType, TErrorBehavior errorBehavior);
    virtual bool RequiresCheckout();
    // The errors of the last failed operation, joined by ",".
    virtual QString GetErrors() const;

    // ---- work events (run in the main thread)
    TWorkEvent OnStartWork;
    TWorkEvent OnProgressWork;
    TFinishEvent OnFinishWork;

protected:
    // For doubles: no working address, single-threaded, no progress dialog.
    TEasySharePoint();
    // ebDefault resolved to the object's default.
    TErrorBehavior effective(TErrorBehavior errorBehavior) const;

private:
    void forwardEvents();

    QString FUserName;
    QString FPassword;
    QString FUrlNoCredentials;
    QString FUrlWithCredentials;
    QString FUNC;
    bool FRememberLogin = true;
    TErrorBehavior FErrorBehavior = TErrorBehavior::ebIgnore;
};

// The log-in variant: main thread only (made elsewhere it raises
// "PROGRAMMING ERROR: created VCL form from non-main thread.").
class TEasySharePointUI : public TEasySharePoint {
public:
    TEasySharePointUI(const QString& urlWithCredentials, bool rememberLogin, TErrorBehavior errorBehavior,
                      bool multiThreaded, bool showWorkProgress);
    ~TEasySharePointUI() override;

    // The log-in dialog on this object: true when it closed with OK (the
    // working address then carries what the user entered); when cancelled
    // the working address is cleared. In service mode nothing is shown and
    // the result is false.
    virtual bool ShowUIAuth();

protected:
    TEasySharePointUI();

private:
    std::unique_ptr<TfrmSharePointAuth> FAuthWindow;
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

// The failure text of the default factory's objects.
QString SharePointUnavailableText();

// The factory of the real objects, to install with SetSharePointFactory.
std::shared_ptr<ISharePointFactory> SharePointObjectsFactory();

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
