// The job's SharePoint access: its transfers show in the status window's
// SharePoint line, and a job run from the command line, which cannot ask for
// a SharePoint password, ends before it starts when a library address names
// a user without a password to be had, naming the address (never a
// password) and how to give the password.

#include "engine/sharepoint_files/job_sharepoint_files.h"

#include "engine/scan/document_queue.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"
#include "platform/rtl/exception.h"
#include "platform/webdav/net_errors.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/easy_sharepoint.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace scribane {
namespace {

QString failureOf(const TSettings& job)
{
    try {
        CheckUnattendedSharePointLogOns(job);
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

// Each test has a home of its own, without ~/.netrc unless it writes one.
class UnattendedSharePoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        environment->setVariable(QStringLiteral("HOME"), home.path());
    }
    void TearDown() override { ForgetUrlPasswords(); }

    QString writeNetrc(const QByteArray& text, int mode)
    {
        const QString name = home.filePath(QStringLiteral(".netrc"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(name).constData(), mode), 0);
        return name;
    }

    QTemporaryDir home;
    testing::ScopedEnvironment environment;
};

TEST_F(UnattendedSharePoint, AnAddressWithAUserAndNoPasswordEndsTheRunNamingIt)
{
    auto job = create<TSettings>();
    job->SetFileMode(0);
    job->SetStartFolder(QStringLiteral("https://ann@sp.example.invalid/Shared%20Documents/"));
    const QString text = failureOf(*job);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The SharePoint address https://ann@sp.example.invalid/Shared%20Documents/ "
                                               "needs the password of ann, and a job run from the command line cannot "
                                               "ask for it.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("log-in dialog"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Where no Secret Service answers (cron, no desktop), put it in ") +
                              home.filePath(QStringLiteral(".netrc")) +
                              QStringLiteral(" as a line \"machine sp.example.invalid login ann password PASSWORD\"")))
        << text.toStdString();

    // A password kept for the user (this run, or the Secret Service) does.
    RememberUrlPassword(QStringLiteral("https://sp.example.invalid/"), QStringLiteral("ann"), QStringLiteral("pw"));
    EXPECT_EQ(failureOf(*job), QString());
}

// Where nothing else has the user's password, one read from a settings file
// of an earlier version serves every address of the job that names a user; a
// password kept for the user comes first.
TEST_F(UnattendedSharePoint, TheSettingsFilesPasswordServesWhereNoneIsKept)
{
    auto job = create<TSettings>();
    job->SetFileMode(2);
    job->SetListOfFiles(QStringLiteral("https://ann@sp.example.invalid/lib/a.docx\n"
                                       "https://bob@other.example.invalid/lib/b.docx\n"
                                       "https://sp.example.invalid/lib/c.docx"));
    job->SetSharePointPassword(QStringLiteral("from-the-file"));
    RememberUrlPassword(QStringLiteral("https://other.example.invalid/"), QStringLiteral("bob"), QStringLiteral("kept"));
    EXPECT_EQ(failureOf(*job), QString());
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://sp.example.invalid/lib/"), QStringLiteral("ann")),
              std::optional<QString>(QStringLiteral("from-the-file")));
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://other.example.invalid/lib/"), QStringLiteral("bob")),
              std::optional<QString>(QStringLiteral("kept")));
}

TEST_F(UnattendedSharePoint, OnlyAddressesNamingAUserWithoutPasswordAreRefused)
{
    const struct {
        int fileMode;
        const char* folder;
        const char* list;
        bool refused;
    } cases[] = {
        {0, "https://ann:pw@sp.example.invalid/lib/", "", false},
        {0, "https://sp.example.invalid/lib/", "", false},
        {0, "/home/ann/Documents", "", false},
        // The start folder counts only when the job scans folders.
        {2, "https://ann@sp.example.invalid/lib/", "/tmp/a.docx", false},
        {2, "", "/tmp/a.docx\nhttps://bob@sp.example.invalid/lib/b.docx", true},
        {2, "", "https://bob:pw@sp.example.invalid/lib/b.docx", false},
    };
    for (const auto& c : cases) {
        auto job = create<TSettings>();
        job->SetFileMode(c.fileMode);
        job->SetStartFolder(QString::fromUtf8(c.folder));
        job->SetListOfFiles(QString::fromUtf8(c.list));
        const QString text = failureOf(*job);
        EXPECT_EQ(!text.isEmpty(), c.refused) << c.folder << " " << c.list << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(":pw"))) << text.toStdString();
    }
}

// A job that reads its documents from a list file: every library address
// in it gets its password before the run, from ~/.netrc where nothing else
// has it; a list file that cannot be read is left to the scan to report.
TEST_F(UnattendedSharePoint, TheAddressesOfAListFileGetTheirPasswordsBeforeTheRun)
{
    const QString list = home.filePath(QStringLiteral("documents.txt"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("/tmp/local.docx\r\n  https://bob@sp.example.invalid/lib/b.docx  \r\nhttps://sp.example.invalid/lib/c.docx\r\n");
    }
    auto job = create<TSettings>();
    job->SetFileMode(1);
    job->SetListFileName(list);
    const QString text = failureOf(*job);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The SharePoint address https://bob@sp.example.invalid/lib/b.docx needs "
                                               "the password of bob")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(home.filePath(QStringLiteral(".netrc")))) << text.toStdString();

    writeNetrc("machine sp.example.invalid login bob password b0b\n", 0600);
    EXPECT_EQ(failureOf(*job), QString());
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://sp.example.invalid/lib/"), QStringLiteral("bob")),
              std::optional<QString>(QStringLiteral("b0b")));

    job->SetListFileName(home.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(failureOf(*job), QString());
}

// Where nothing else has the user's password, the user's ~/.netrc entry for
// the host gives it, for the run; a netrc file that others may read is not
// used, and the run ends saying so.
TEST_F(UnattendedSharePoint, TheNetrcFileGivesThePasswordWhenOnlyTheOwnerMayReadIt)
{
    auto job = create<TSettings>();
    job->SetFileMode(2);
    job->SetListOfFiles(QStringLiteral("https://ann@sp.example.invalid/lib/a.docx\n"
                                       "https://bob@OTHER.example.invalid:8443/lib/b.docx"));
    const QByteArray netrc = "machine sp.example.invalid login carol password not-ann\n"
                             "machine sp.example.invalid\n  login ann\n  password \"from netrc \\\"1\\\"\"\n"
                             "macdef init\nmachine other.example.invalid login bob password in-a-macro\n\n"
                             "machine other.example.invalid login bob password b0b\n";
    const QString file = writeNetrc(netrc, 0600);
    EXPECT_EQ(failureOf(*job), QString());
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://sp.example.invalid/lib/"), QStringLiteral("ann")),
              std::optional<QString>(QStringLiteral("from netrc \"1\"")));
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://other.example.invalid:8443/"), QStringLiteral("bob")),
              std::optional<QString>(QStringLiteral("b0b")));

    for (const int mode : {0640, 0604}) {
        ForgetUrlPasswords();
        writeNetrc(netrc, mode);
        const QString text = failureOf(*job);
        EXPECT_TRUE(text.startsWith(QStringLiteral("The SharePoint address https://ann@sp.example.invalid/lib/a.docx "
                                                   "needs the password of ann, and ") +
                                    file + QStringLiteral(" is not used for passwords: users other than its owner may "
                                                          "read it (make it readable by you alone: chmod 600 ") +
                                    file + QStringLiteral(")")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("from netrc"))) << text.toStdString();
    }

    // An entry for another user, or a "default" entry, as curl reads them.
    ForgetUrlPasswords();
    writeNetrc("machine sp.example.invalid login carol password c\ndefault login ann password anyhost\n", 0600);
    auto single = create<TSettings>();
    single->SetFileMode(0);
    single->SetStartFolder(QStringLiteral("https://ann@sp.example.invalid/lib/"));
    EXPECT_EQ(failureOf(*single), QString());
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://sp.example.invalid/"), QStringLiteral("ann")),
              std::optional<QString>(QStringLiteral("anyhost")));
    ForgetUrlPasswords();
    writeNetrc("machine sp.example.invalid login carol password c\n", 0600);
    EXPECT_TRUE(failureOf(*single).contains(QStringLiteral("needs the password of ann")));
}

// An address that names nobody takes the first ~/.netrc entry of its host,
// login and password, else the "default" entry, as curl does; one that
// names a user only an entry of that user. The log-on is the same wherever
// the address points below the host.
TEST_F(UnattendedSharePoint, AnAddressNamingNobodyTakesTheLogOnOfItsHostsNetrcEntry)
{
    writeNetrc("machine other.example.invalid login zed password z\n"
               "machine SP.example.invalid\n  login ann\n  password a1\n"
               "machine sp.example.invalid login bob password b2\n"
               "default login dora password d3\n",
               0600);
    const struct {
        const char* url;
        const char* user;
        const char* password;
    } cases[] = {
        {"https://sp.example.invalid/Shared Documents/", "ann", "a1"},
        {"https://sp.example.invalid:8443/Shared%20Documents/a b.docx", "ann", "a1"},
        {"http://sp.example.invalid/", "ann", "a1"},
        {"https://bob@sp.example.invalid/lib/", "bob", "b2"},
        {"https://third.example.invalid/lib/", "dora", "d3"},
        {"https://dora@third.example.invalid/lib/", "dora", "d3"},
        {"https://carol@sp.example.invalid/lib/", "carol", ""},
    };
    for (const auto& c : cases) {
        ForgetUrlPasswords();
        const TUrlLogOn logOn = FindUrlLogOn(QString::fromUtf8(c.url));
        EXPECT_EQ(logOn.found(), *c.password != 0) << c.url;
        EXPECT_EQ(logOn.userName, QString::fromUtf8(c.user)) << c.url;
        EXPECT_EQ(logOn.password, QString::fromUtf8(c.password)) << c.url;
        EXPECT_EQ(logOn.fromNetrc, logOn.found()) << c.url;
    }
    // Readable by others, the file gives nothing and says why.
    writeNetrc("machine sp.example.invalid login ann password a1\n", 0644);
    ForgetUrlPasswords();
    const TUrlLogOn refused = FindUrlLogOn(QStringLiteral("https://sp.example.invalid/lib/"));
    EXPECT_FALSE(refused.found());
    EXPECT_TRUE(refused.netrcRefusal.contains(QStringLiteral("chmod 600"))) << refused.netrcRefusal.toStdString();
}

// Libraries that answer a request without a log-on, or refuse it, as the
// server of each address says; each server is asked once.
class ProbedLibrary : public TEasySharePoint {
public:
    ProbedLibrary(bool refuses, int* probes) : FRefuses(refuses), FProbes(probes) {}
    bool GetFileDate(platform::FileTime*, platform::FileTime*, platform::FileTime*, TErrorBehavior) override
    {
        ++*FProbes;
        FLastOSError = FRefuses ? platform::NET_ERROR_LOGON_FAILURE : platform::NET_ERROR_SUCCESS;
        return !FRefuses;
    }

private:
    bool FRefuses;
    int* FProbes;
};

class ProbedLibraries : public ISharePointFactory {
public:
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions& options) override
    {
        return std::make_unique<ProbedLibrary>(options.url.contains(QStringLiteral("closed.")), &probes);
    }
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions&) override { return nullptr; }
    int probes = 0;
};

// A job run from the command line over an address that names nobody: a
// server that answers without a log-on (a Kerberos ticket, a library open
// to all) is read as it is; one that asks for a log-on ends the run before
// its first document, naming the address and both places a log-on can come
// from, unless ~/.netrc has an entry for the host.
TEST_F(UnattendedSharePoint, AnAddressNamingNobodyOnAServerAskingForALogOnEndsTheRunUnlessNetrcHasTheHost)
{
    const auto libraries = std::make_shared<ProbedLibraries>();
    const auto previous = SetSharePointFactory(libraries);
    auto job = create<TSettings>();
    job->SetFileMode(2);
    job->SetListOfFiles(QStringLiteral("https://open.example.invalid/lib/a.docx\n"
                                       "https://open.example.invalid/lib/Sub Folder\n"
                                       "https://closed.example.invalid/Shared%20Documents/\u041e\u0442\u0434\u0435\u043b%20\u6587\u66f8/"));
    const QString text = failureOf(*job);
    EXPECT_EQ(libraries->probes, 2);
    const QString shown = QStringLiteral("https://closed.example.invalid/Shared Documents/\u041e\u0442\u0434\u0435\u043b \u6587\u66f8/");
    EXPECT_TRUE(text.startsWith(QStringLiteral("The SharePoint address ") + shown +
                                QStringLiteral(" names no user, and its server asks for a log-on")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("https://USER@closed.example.invalid/Shared Documents/"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Secret Service"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"machine closed.example.invalid login USER password PASSWORD\" in ") +
                              home.filePath(QStringLiteral(".netrc"))))
        << text.toStdString();

    writeNetrc("machine closed.example.invalid login ann password a1\n", 0600);
    EXPECT_EQ(failureOf(*job), QString());
    SetSharePointFactory(previous);
}

// A library whose transfers report their work as the real objects do.
class WorkingLibrary : public TEasySharePoint {
public:
    bool Download(const QString&, bool, bool, TErrorBehavior) override
    {
        OnStartWork(*this, QStringLiteral("Download - Please wait"));
        OnProgressWork(*this, QStringLiteral("Download\\API:CopyFile - Please wait"));
        OnFinishWork(*this);
        return true;
    }
};

class WorkingLibraries : public ISharePointFactory {
public:
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions&) override
    {
        return std::make_unique<WorkingLibrary>();
    }
    // The log-in dialog: none here, only counted.
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions&) override
    {
        ++dialogs;
        return nullptr;
    }
    int dialogs = 0;
};

class WorkRecorder : public IScanReporter {
public:
    void addScanError(const QString&, const QString&) override {}
    void addScanInfo(const QString&, const QString&) override {}
    void setStatus(const QString&) override {}
    int documentsProcessed() const override { return 0; }
    void sharePointWork(const QString& work) override { works << work; }
    QStringList works;
};

TEST(JobSharePointFiles, TransfersShowTheirWorkInTheStatusWindow)
{
    const auto previous = SetSharePointFactory(std::make_shared<WorkingLibraries>());
    WorkRecorder reporter;
    {
        TJobSharePointFiles files(&reporter);
        EXPECT_TRUE(files.download(QStringLiteral("https://ann:pw@sp.example.invalid/lib/a.docx"), QStringLiteral("/nowhere")));
    }
    SetSharePointFactory(previous);
    ForgetUrlPasswords();
    EXPECT_EQ(reporter.works, (QStringList{QStringLiteral("Download - Please wait"),
                                           QStringLiteral("Download\\API:CopyFile - Please wait"), QString()}));
}

// A job nobody watches never asks for a log-on; a job in the window asks
// where no log-on is known, and not where one is.
TEST(JobSharePointFiles, OnlyAWatchedJobAsksForALogOn)
{
    const auto libraries = std::make_shared<WorkingLibraries>();
    const auto previous = SetSharePointFactory(libraries);
    const QString address = QStringLiteral("https://sp.example.invalid/lib/a.docx");
    QString userName = QStringLiteral("ann");
    QString password;
    EXPECT_FALSE(TJobSharePointFiles(nullptr, false).askLogin(address, &userName, &password));
    EXPECT_EQ(libraries->dialogs, 0);
    TJobSharePointFiles watched(nullptr, true);
    EXPECT_FALSE(watched.knownLogin(address, &userName, &password));
    // (Waits for the main thread, which is this one.)
    EXPECT_FALSE(watched.askLogin(address, &userName, &password));
    EXPECT_EQ(libraries->dialogs, 1);

    RememberUrlPassword(QStringLiteral("https://sp.example.invalid/"), QStringLiteral("ann"), QStringLiteral("kept"));
    EXPECT_TRUE(watched.knownLogin(address, &userName, &password));
    EXPECT_EQ(password, QStringLiteral("kept"));
    EXPECT_TRUE(watched.askLogin(address, &userName, &password));
    EXPECT_EQ(libraries->dialogs, 1);
    SetSharePointFactory(previous);
    ForgetUrlPasswords();
}

} // namespace
} // namespace scribane
