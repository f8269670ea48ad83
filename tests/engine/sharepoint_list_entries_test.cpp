// Documents of a SharePoint library named one by one in a job's list of
// files or in its list file, on a WebDAV server on loopback (apache's
// mod_dav and rclone's "serve webdav"). An address is taken as a user
// writes it or as a browser copies it (every name percent-escaped): its
// escapes are read once, so both spellings name the same document, and a
// name holding a literal "%20" is reached by the browser's "%2520". A
// document that is not there is an error row of its own, named for its
// entry.

#include "tests/engine/job_fixture.h"

#include "platform/secrets/secret_store.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/webdav_session.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/url_credentials.h"
#include "tests/support/dav_test_server.h"

#include <QDir>
#include <QFile>

#include <map>

namespace scribane::testing {
namespace {

using platform::encodePathName;

const QString Library = QStringLiteral("Shared Documents");
const QString WithSpace = QStringLiteral("with space.docx");
const QString Cyrillic = QStringLiteral("\u0414\u043e\u0433\u043e\u0432\u043e\u0440 \u0430\u0440\u0435\u043d\u0434\u044b.docx");
// A name whose "%20" is three characters of the name.
const QString LiteralEscape = QStringLiteral("rate%20card.docx");
// Marks an address can hold only escaped ("#" would start a fragment, "%" an escape).
const QString Marks = QStringLiteral("terms \"&<>,#%' b.docx");

class SharePointListEntries : public JobTest, public ::testing::WithParamInterface<QString> {
public:
    static void TearDownTestSuite() { servers.clear(); }

protected:
    void SetUp() override
    {
        JobTest::SetUp();
        if (!test::DavTestServerAvailable(GetParam()))
            GTEST_SKIP() << GetParam().toStdString() << " is not installed";
        previousFactory = SetSharePointFactory(SharePointObjectsFactory());
        previousSecrets = platform::SetSecretStore(nullptr);
        factorySet = true;
        auto& slot = servers[GetParam()];
        if (!slot) {
            slot = test::MakeDavTestServer(GetParam());
            if (slot->start())
                platform::addTrustedCertificateFile(slot->caCertificateFile());
        }
        server = slot.get();
        ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
    }

    void TearDown() override
    {
        if (factorySet) {
            SetSharePointFactory(previousFactory);
            platform::SetSecretStore(previousSecrets);
        }
        QStringList names;
        platform::NetConnections().enumConnections(&names);
        for (const QString& name : names)
            platform::NetConnections().cancelConnection(name, platform::CONNECT_UPDATE_PROFILE, true);
        ForgetUrlPasswords();
        if (server)
            QDir(server->davFolder() + QLatin1Char('/') + Library).removeRecursively();
        JobTest::TearDown();
    }

    // Every document says "The Landlord signs.".
    void writeDocuments(const QStringList& names)
    {
        QFile file(makeDocument(QStringLiteral("source.docx"), {QStringLiteral("The Landlord signs.")}));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray document = file.readAll();
        for (const QString& name : names)
            ASSERT_TRUE(server->writeFile(QStringLiteral("dav/") + Library + QLatin1Char('/') + name, document));
    }

    QString onServer(const QString& name) const
    {
        return server->davFolder() + QLatin1Char('/') + Library + QLatin1Char('/') + name;
    }

    // The address of a document of the library, naming the user: every name
    // percent-escaped (as a browser copies it) or written as it is.
    QString address(const QString& name, bool escaped) const
    {
        const QString path = escaped ? QStringLiteral("/dav/") + encodePathName(Library) + QLatin1Char('/') +
                                           encodePathName(name)
                                     : QStringLiteral("/dav/") + Library + QLatin1Char('/') + name;
        return UrlWithCredentials(server->httpsUrl(path), server->userName(), QString());
    }

    // A replace job over the given entries, from its list of files or from
    // a list file.
    std::unique_ptr<TSettings> job(const QStringList& entries, bool fromListFile)
    {
        auto settings = newSettings(fromListFile ? QStringList() : entries);
        addLine(*settings, QStringLiteral("Landlord"), QStringLiteral("Lessor"));
        settings->SetSearch_Subdir(false);
        if (fromListFile) {
            QFile list(path(QStringLiteral("list \u0444.txt")));
            EXPECT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
            list.write(entries.join(QStringLiteral("\r\n")).toUtf8());
            settings->SetFileMode(1);
            settings->SetListFileName(list.fileName());
        }
        // The log-in dialog, or the job's log-on, gave the password.
        RememberUrlPassword(server->httpsUrl(QStringLiteral("/dav/")), server->userName(), server->password());
        return settings;
    }

    std::vector<RecordedRow> rowsSince(std::size_t before) const
    {
        const std::vector<RecordedRow> all = window.allRows();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    // The changed documents and the error rows ("name|text") since `before`.
    void changedAndErrorRowsSince(std::size_t before, QStringList* changed, QStringList* errors) const
    {
        for (const RecordedRow& row : rowsSince(before)) {
            if (row.list == TResultList::changed && !row.child)
                *changed << row.fileName;
            if (row.list == TResultList::errors)
                *errors << row.fileName + QLatin1Char('|') + row.text;
        }
    }

    static std::map<QString, std::unique_ptr<test::DavTestServer>> servers;
    test::DavTestServer* server = nullptr;
    std::shared_ptr<ISharePointFactory> previousFactory;
    std::shared_ptr<platform::ISecretStore> previousSecrets;
    bool factorySet = false;
};

std::map<QString, std::unique_ptr<test::DavTestServer>> SharePointListEntries::servers;

TEST_P(SharePointListEntries, EitherSpellingOfAnAddressNamesTheSameDocument)
{
    for (const bool fromListFile : {false, true}) {
        for (const bool escaped : {true, false}) {
            SCOPED_TRACE(std::string(fromListFile ? "list file, " : "list of files, ") +
                         (escaped ? "as a browser copies it" : "as written"));
            writeDocuments({WithSpace, Cyrillic, LiteralEscape, Marks});
            QStringList names{WithSpace, Cyrillic};
            // Written as it is, "%20" is an escape: only the browser's
            // spelling names the file whose name holds it.
            if (escaped)
                names << LiteralEscape << Marks;
            QStringList entries;
            for (const QString& name : names)
                entries << address(name, escaped);
            const std::size_t before = window.allRows().size();
            ASSERT_TRUE(runJob(job(entries, fromListFile), false));
            QStringList changed;
            QStringList errors;
            changedAndErrorRowsSince(before, &changed, &errors);
            EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
            EXPECT_EQ(changed.size(), names.size()) << qPrintable(changed.join(QLatin1Char('\n')));
            for (const QString& name : names) {
                EXPECT_EQ(bodyText(onServer(name)).trimmed(), QStringLiteral("The Lessor signs.")) << qPrintable(name);
                // The row names the document in one form whichever way it
                // was written: as a browser shows it.
                EXPECT_TRUE(changed.contains(UrlNoCredentials(address(name, escaped)).section(QLatin1Char('/'), 0, -3) +
                                             QLatin1Char('/') + Library + QLatin1Char('/') + platform::shownPathName(name)))
                    << qPrintable(name) << "\n" << qPrintable(changed.join(QLatin1Char('\n')));
            }
            if (!escaped) {
                EXPECT_EQ(bodyText(onServer(LiteralEscape)).trimmed(), QStringLiteral("The Landlord signs."));
            }
        }
    }
}

TEST_P(SharePointListEntries, ADocumentThatIsNotThereIsAnErrorRowAndTheOthersAreProcessed)
{
    const QString plainFile = makeDocument(QStringLiteral("local.docx"), {QStringLiteral("The Landlord signs.")});
    for (const bool escaped : {true, false}) {
        SCOPED_TRACE(escaped ? "as a browser copies it" : "as written");
        writeDocuments({WithSpace});
        // Written as it is, "rate%20card.docx" is "rate card.docx", which
        // the library does not hold.
        const QStringList missing{address(QStringLiteral("gone \u0444.docx"), escaped),
                                  address(LiteralEscape, false),
                                  UrlWithCredentials(server->httpsUrl(QStringLiteral("/dav/no%20such/a.docx")),
                                                     server->userName(), QString())};
        QStringList entries = missing;
        entries << address(WithSpace, escaped) << plainFile;
        const std::size_t before = window.allRows().size();
        ASSERT_TRUE(runJob(job(entries, false), false));
        QStringList errors;
        QStringList subjects;
        int changed = 0;
        for (const RecordedRow& row : rowsSince(before)) {
            if (row.list == TResultList::errors) {
                errors << row.text;
                subjects << row.fileName;
            }
            if (row.list == TResultList::changed && !row.child)
                ++changed;
        }
        EXPECT_EQ(changed, 2);
        ASSERT_EQ(errors.size(), missing.size()) << qPrintable(errors.join(QLatin1Char('\n')));
        // Each row is of the entry it is about, never of a document.
        for (qsizetype i = 0; i < missing.size(); ++i) {
            const QString shown = UrlAsShown(missing[i]);
            EXPECT_EQ(subjects[i], shown);
            EXPECT_TRUE(errors[i].startsWith(shown + QStringLiteral(": Error "))) << qPrintable(errors[i]);
            EXPECT_TRUE(errors[i].endsWith(QStringLiteral(" during processing of path(s) ") + shown))
                << qPrintable(errors[i]);
        }
        EXPECT_TRUE(errors[0].contains(QStringLiteral("The system cannot find the file specified.")))
            << qPrintable(errors[0]);
        // A wildcard entry that matches nothing has no row of its own.
        const std::size_t again = window.allRows().size();
        ASSERT_TRUE(runJob(job({address(QStringLiteral("*.doc"), escaped)}, false), false));
        for (const RecordedRow& row : rowsSince(again))
            EXPECT_FALSE(row.text.contains(QStringLiteral("during processing of path(s)"))) << qPrintable(row.text);
        QFile::remove(plainFile);
        QFile::copy(path(QStringLiteral("source.docx")), plainFile);
    }
}

// A folder of the library named in the list, in any of the forms a user
// meets (escaped as a browser copies it, as its address bar shows it, as
// written, with or without its trailing "/"), is searched for the job's file
// types, its sub-folders as the job says; its rows name each document in one
// form. A document's address is never taken for a folder, and a folder that
// is not there is a row of its own.
TEST_P(SharePointListEntries, AFolderInAnyFormIsSearchedForTheJobsFileTypes)
{
    const QString folder = QStringLiteral("\u041e\u0442\u0434\u0435\u043b \u6587\u66f8 #&%");
    const QStringList inFolder{folder + QLatin1Char('/') + WithSpace, folder + QLatin1Char('/') + Marks,
                               folder + QStringLiteral("/sub \u5b50/") + Cyrillic};
    const QString top = server->httpsUrl(QStringLiteral("/dav/"));
    const QString escaped = encodePathName(Library) + QLatin1Char('/') + encodePathName(folder);
    const QString addressBar = QStringLiteral("Shared%20Documents/\u041e\u0442\u0434\u0435\u043b%20\u6587\u66f8%20%23&%25");
    const QString written = Library + QLatin1Char('/') + platform::shownPathName(folder);
    const QStringList forms{escaped, escaped + QLatin1Char('/'), addressBar, addressBar + QLatin1Char('/'), written,
                            written + QLatin1Char('/')};
    std::map<bool, QStringList> expected;
    for (const bool subFolders : {true, false}) {
        for (const QString& form : forms) {
            SCOPED_TRACE(form.toStdString() + (subFolders ? " with sub-folders" : " without sub-folders"));
            writeDocuments(inFolder + QStringList{WithSpace});
            const QString entry = UrlWithCredentials(top + form, server->userName(), QString());
            auto settings = job({entry}, false);
            settings->SetSearch_Subdir(subFolders);
            const std::size_t before = window.allRows().size();
            ASSERT_TRUE(runJob(std::move(settings), false));
            QStringList changed;
            QStringList errors;
            changedAndErrorRowsSince(before, &changed, &errors);
            EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
            changed.sort();
            if (!expected.count(subFolders)) {
                for (qsizetype i = 0; i < (subFolders ? 3 : 2); ++i)
                    expected[subFolders] << UrlNoCredentials(top) + Library + QLatin1Char('/') +
                                                platform::shownPathAsWritten(encodePathName(folder) + QLatin1Char('/') +
                                                                             inFolder[i].mid(folder.size() + 1)).mid(1);
                expected[subFolders].sort();
            }
            EXPECT_EQ(changed, expected[subFolders]);
            for (qsizetype i = 0; i < inFolder.size(); ++i)
                EXPECT_EQ(bodyText(onServer(inFolder[i])).trimmed(),
                          subFolders || i < 2 ? QStringLiteral("The Lessor signs.") : QStringLiteral("The Landlord signs."))
                    << qPrintable(inFolder[i]);
            // The library's document beside the folder is not the folder's.
            EXPECT_EQ(bodyText(onServer(WithSpace)).trimmed(), QStringLiteral("The Landlord signs."));
        }
    }

    // The inverse: a document's address, without "/", is the document alone.
    writeDocuments(inFolder + QStringList{WithSpace});
    std::size_t before = window.allRows().size();
    ASSERT_TRUE(runJob(job({UrlWithCredentials(top + escaped + QLatin1Char('/') + encodePathName(WithSpace),
                                               server->userName(), QString())},
                           false),
                       false));
    int changed = 0;
    for (const RecordedRow& row : rowsSince(before))
        if (row.list == TResultList::changed && !row.child)
            ++changed;
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(bodyText(onServer(inFolder[0])).trimmed(), QStringLiteral("The Lessor signs."));
    EXPECT_EQ(bodyText(onServer(inFolder[1])).trimmed(), QStringLiteral("The Landlord signs."));

    // A folder that is not there, with or without "/": one row each, named
    // for the entry.
    for (const QString& gone : {QStringLiteral("Shared%20Documents/gone%20\u0444"), QStringLiteral("Shared Documents/gone \u0444/")}) {
        before = window.allRows().size();
        const QString entry = UrlWithCredentials(top + gone, server->userName(), QString());
        ASSERT_TRUE(runJob(job({entry}, false), false));
        QStringList errors;
        for (const RecordedRow& row : rowsSince(before))
            if (row.list == TResultList::errors && row.text.contains(QStringLiteral(" during processing of path(s) ")))
                errors << row.fileName;
        EXPECT_EQ(errors, QStringList{UrlAsShown(entry)}) << qPrintable(gone);
    }
}

// A restart file written when library addresses were queued percent-escaped
// still names its document: the documents before it and itself are skipped,
// the one after it is processed.
TEST_P(SharePointListEntries, ARestartNameWrittenEscapedIsMetAsTheDocumentItNames)
{
    const QStringList names{Cyrillic, Marks, WithSpace};
    for (const bool escaped : {true, false}) {
        SCOPED_TRACE(escaped ? "restart name escaped" : "restart name as shown");
        writeDocuments(names);
        QStringList entries;
        for (const QString& name : names)
            entries << address(name, true);
        auto settings = job(entries, false);
        settings->SetRestartFileName(escaped ? address(Marks, true) : UrlAsShown(address(Marks, true)));
        const std::size_t before = window.allRows().size();
        ASSERT_TRUE(runJob(std::move(settings), false));
        QStringList changed;
        QStringList errors;
        changedAndErrorRowsSince(before, &changed, &errors);
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
        EXPECT_EQ(changed.size(), 1) << qPrintable(changed.join(QLatin1Char('\n')));
        EXPECT_EQ(bodyText(onServer(Cyrillic)).trimmed(), QStringLiteral("The Landlord signs."));
        EXPECT_EQ(bodyText(onServer(Marks)).trimmed(), QStringLiteral("The Landlord signs."));
        EXPECT_EQ(bodyText(onServer(WithSpace)).trimmed(), QStringLiteral("The Lessor signs."));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, SharePointListEntries, ::testing::ValuesIn(test::DavTestServerNames()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
} // namespace scribane::testing
