#pragma once
// The application context: one TRegistration per process that the rest of
// the program asks for its name and version, its folders, the addresses of
// its web pages, its help and its installed files. The main window creates
// it (after taking the instance locks) and installs it with SetRegistration;
// GetRegistration raises until then.
//
// The object also keeps the per-application data that lasts from run to run
// (distribution tag, update schedule, proxy settings, how long Word may take
// to open a document, the SharePoint servers' extra certificate authority) as its published properties, in "application.data" of
// the user's data folder; see registration_data.cpp.
//
// Folders (each ends with "/"):
//   GetApplicationFolder  the installation: the program file's folder (an
//                         "x64/" level removed), or <prefix>/share/scribane/
//                         when the program runs from <prefix>/bin/
//   userDataFolder        the per-user data folder, Quorvel/<program>/
//   userFolder            <documents>/Quorvel/<program>/
//   GetProcessTempFolder  <temporary folder>/<program>-<pid>/, private to the
//                         user (mode 0700); removed with its content when the
//                         program ends

#include "foundation/files/identity.h"
#include "persistence/serializable_object.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace scribane {

enum TCopyInstallFileMode { cifmFirstRun, cifmUpgradeKeepExisting, cifmUpgradeOverwrite };

// The about box's buttons: the source object and the number of the button.
using TAboutButtonEvent = std::function<void(QObject* source, int button)>;

class TRegistration : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Installer READ Installer WRITE SetInstaller)
    Q_PROPERTY(QDateTime DateForUpdateCheck READ DateForUpdateCheck WRITE SetDateForUpdateCheck)
    Q_PROPERTY(bool IsFirstDay READ IsFirstDay WRITE SetIsFirstDay)
    Q_PROPERTY(QString InternetProxy READ InternetProxy WRITE SetInternetProxy)
    Q_PROPERTY(int InternetProxyPort READ InternetProxyPort WRITE SetInternetProxyPort)
    Q_PROPERTY(QString InternetProxyUser READ InternetProxyUser WRITE SetInternetProxyUser)
    Q_PROPERTY(QString InternetProxyPassword READ InternetProxyPassword WRITE SetInternetProxyPassword)
    Q_PROPERTY(QString RootDir READ RootDir WRITE SetRootDir)
    Q_PROPERTY(int WordOpenCeilingSeconds READ WordOpenCeilingSeconds WRITE SetWordOpenCeilingSeconds)
    Q_PROPERTY(QString SharePointCertificateAuthority READ SharePointCertificateAuthority WRITE
                   SetSharePointCertificateAuthority)
    Q_PROPERTY(int WordCallCeilingSeconds READ WordCallCeilingSeconds WRITE SetWordCallCeilingSeconds)
    Q_PROPERTY(int SharePointBackupDays READ SharePointBackupDays WRITE SetSharePointBackupDays)

public:
    // For the class registry; the program uses the full constructor.
    Q_INVOKABLE explicit TRegistration(QObject* owner = nullptr);
    // Made through create<TRegistration>(...), which loads the per-application
    // data once the object is complete.
    TRegistration(TApplicationId appId, const QString& programName, const QString& eGroupName,
                  const QString& importKey, TAboutButtonEvent onButton, const QString& productHomePage,
                  const QString& QuorvelHomePage, const QString& helpFile);
    ~TRegistration() override;

    // The inherited steps, then the per-application data is loaded.
    void AfterConstruction() override;

    // ---- per-application data (published)
    QString Installer() const { return FInstaller; }
    // "" gives "UN"; a text with "[" after its first character keeps the part
    // before it in upper case ("cd[2021]" gives "CD"); anything else is kept.
    void SetInstaller(const QString& value);
    // Midnight of the day from which the next automatic update check is due;
    // day 0 (or an invalid value) switches the check off.
    QDateTime DateForUpdateCheck() const { return FDateForUpdateCheck; }
    void SetDateForUpdateCheck(const QDateTime& value) { FDateForUpdateCheck = value; }
    bool IsFirstDay() const { return FIsFirstDay; }
    void SetIsFirstDay(bool value) { FIsFirstDay = value; }
    QString InternetProxy() const { return FInternetProxy; }
    void SetInternetProxy(const QString& value) { FInternetProxy = value; }
    int InternetProxyPort() const { return FInternetProxyPort; }
    void SetInternetProxyPort(int value) { FInternetProxyPort = value; }
    QString InternetProxyUser() const { return FInternetProxyUser; }
    void SetInternetProxyUser(const QString& value) { FInternetProxyUser = value; }
    // Never kept: nothing in the program uses the proxy password, so it is
    // neither held nor written (the element stays, empty).
    QString InternetProxyPassword() const { return {}; }
    void SetInternetProxyPassword(const QString&) {}
    // The installation folder; writing is ignored.
    QString RootDir() const { return GetApplicationFolder(); }
    void SetRootDir(const QString&) {}
    // How long Word may take to open one document before its host is ended
    // and the open fails (the stall watch does not watch an open); a value
    // below 1 gives the default.
    static constexpr int DefaultWordOpenCeilingSeconds = 300;
    int WordOpenCeilingSeconds() const { return FWordOpenCeilingSeconds; }
    // A PEM file of certificate authorities that SharePoint servers'
    // certificates may be signed by, besides the system's (a company's own
    // authority); empty for none.
    QString SharePointCertificateAuthority() const { return FSharePointCertificateAuthority; }
    void SetSharePointCertificateAuthority(const QString& value) { FSharePointCertificateAuthority = value; }
    void SetWordOpenCeilingSeconds(int value)
    {
        FWordOpenCeilingSeconds = value >= 1 ? value : DefaultWordOpenCeilingSeconds;
    }
    // In an unattended run, how long Word may take to answer any other call
    // (a search, a save, a close) before its host is ended, the document
    // fails and Word is started anew; nobody is there to answer the
    // not-responding dialog. A value below 1 gives the default.
    static constexpr int DefaultWordCallCeilingSeconds = 300;
    int WordCallCeilingSeconds() const { return FWordCallCeilingSeconds; }
    void SetWordCallCeilingSeconds(int value)
    {
        FWordCallCeilingSeconds = value >= 1 ? value : DefaultWordCallCeilingSeconds;
    }

    // Days a backup copy of a SharePoint document is kept (in the user's
    // data folder) before a run removes it; 0 keeps the copies for good.
    static constexpr int DefaultSharePointBackupDays = 30;
    int SharePointBackupDays() const { return FSharePointBackupDays; }
    void SetSharePointBackupDays(int value) { FSharePointBackupDays = value >= 0 ? value : DefaultSharePointBackupDays; }

    // Saves the data with IsFirstDay false. Save errors pass to the caller.
    void StdSaveRegistry();
    // The weekly rule: false when the check is off or the program has
    // parameters; when today is on or after DateForUpdateCheck, moves it to
    // today + 7 and gives true.
    bool updateRequired();
    // The full name of the data file ("application.data" in the data folder).
    static QString ApplicationDataFileName();

    // ---- identity
    TApplicationId fAppId = appNone;
    QString programName;
    QString version;
    QString BitNess;
    QString eGroupName;
    QString importKey;
    TAboutButtonEvent onButton;
    QString helpFile;
    QString logFilenameBaseName;
    QString threadId;

    // ---- folders
    static QString GetApplicationFolder();
    static QString InstallLanguageFolder();
    static QString myDocuments();
    static QString appData();
    static QString programFilesX64();
    static QString programFilesX86();
    QString userDataFolder() const;
    QString userFolder();
    QString UserLanguageFolder();
    // Created (mode 0700, checked to belong to the user) when missing; raises
    // EInOutError when the folder cannot be made private.
    static QString GetProcessTempFolder();

    // ---- web pages (tracked)
    QString QuorvelHomePage(const QString& source) const;
    QString productHomePage(const QString& source) const;
    QString supportPage(const QString& source) const;
    QString languagePage(const QString& source) const;
    QString chatSupportPage(const QString& source) const;
    QString installPage(const QString& source) const;
    QString uninstallPage(const QString& source) const;
    QString troubleshootingPage(const QString& source) const;
    // url + "?" (or "&") + "src=" Installer + "&application=" program name
    // + "&ver=" version + "&source=" source, the last three URL-encoded.
    QString trackURL(const QString& url, const QString& source) const;
    static QString eGroupsURL(const QString& groupname);
    QString eGroupsSubscribeURL() const;
    QString eGroupsSubscribeEmail() const;
    static QString supportEmail();
    QString tellAFriend() const;

    // ---- help: HTML pages in the installation's "Help" folder
    static QString HelpFolder();
    // The page of a help context (help_topics.h); the contents page
    // "Help/index.html" for a context the program does not know.
    static QString HelpContextPage(int context);
    void ShowHelpContext(int context) const;
    int ShowHelpContents(QWidget* window) const;
    int ShowHelpIndex(QWidget* window) const;

    // ---- installed files
    // Copies the files of GetApplicationFolder() + offset matching `wildcard`
    // into newFolder (created): missing files always; with
    // cifmUpgradeOverwrite also over user copies older than the installed
    // file. Copies keep the installed file's modification time. Single
    // failures are logged, never raised.
    static void copyInstallFiles(const QString& offset, const QString& wildcard, const QString& newFolder,
                                 TCopyInstallFileMode ACopyMode);

private:
    void ResetApplicationData();
    void LoadApplicationData();
    void TakeOverRegistryValues();

    QString FInstaller;
    QDateTime FDateForUpdateCheck;
    bool FIsFirstDay = true;
    QString FInternetProxy;
    int FInternetProxyPort = 0;
    QString FInternetProxyUser;
    int FWordOpenCeilingSeconds = DefaultWordOpenCeilingSeconds;
    QString FSharePointCertificateAuthority;
    int FWordCallCeilingSeconds = DefaultWordCallCeilingSeconds;
    int FSharePointBackupDays = DefaultSharePointBackupDays;

    QString fproductHomePage;
    QString fQuorvelHomePage;
    QString fsupportPage;
    QString fUserFolder;
};

// "x.y" / "x.y.z" / "x.y.z.b" of a file's version (the program's own with no
// file); "-0.0" when there is none. With `shortForm` a build number of 0 is
// dropped, and a release of 0 with it.
QString GetProgramVersion(const QString& fileName = {}, bool shortForm = true);

// The text in UTF-8 with every byte but "*-._", digits and ASCII letters as
// "%XX".
QString URLEncode(const QString& text);

// The singleton: GetRegistration logs "TRegistration used before created"
// with the call stack and raises it when there is none.
TRegistration& GetRegistration();
TRegistration* GetRegistrationOrNil();
// Frees the previous singleton and installs `context` (null: none).
void SetRegistration(std::unique_ptr<TRegistration> context);

QString GetProgramName();
QString GetProgramNameNoBlanks();
QString getYear();
// userDataFolder + "Quorvel.log" with a context, else documents + "quorvel.log".
QString GetCsvLogFileName();

// The context unit's start: points the program-name, CSV-log,
// window-placement and language-folder hooks at the context. The program's
// main() calls it right after starting the logging layer, before any window
// exists (an explicit step: the order of static initialisers across units
// is not defined); calling it again changes nothing.
void StartApplicationContextUnit();
// The context unit's end: releases the instance locks, removes the run's
// temporary folder with what the program put there, frees the context.
void FinishApplicationContextUnit();

} // namespace scribane
