// Names that need escaping in an address, against two WebDAV servers nobody
// here wrote (apache's mod_dav and rclone's "serve webdav"), over https with
// Basic authentication: every name is listed, read, written, renamed onto
// and deleted under its own name, whether its address was written with
// escapes or with the characters themselves.

#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/url_credentials.h"

#include "platform/webdav/net_connections.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/webdav_session.h"
#include "tests/support/dav_test_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace scribane {
namespace {

// Folder and file names as the server's disk holds them.
struct NamedCase {
    // Becomes part of the test name, so it is plain ASCII with no spaces.
    const char* label;
    const char* folder;
    const char* file;
};

// The cases cover a space, Cyrillic, CJK, and punctuation that includes "#", "%" and quotes. The
// last case uses names that literally hold "%25" and "%20", so a client that decoded them once
// more would reach "100%" and "50 off.docx" instead.
const NamedCase Cases[] = {
    {"space", "Shared Documents", "with space.docx"},
    {"cyrillic", "Договоры", "Договор аренды.docx"},
    {"cjk", "共有文書", "契約書.docx"},
    {"punctuation", "a&b,c", "\"&<>,#%.docx"},
    {"percent_escape_lookalike", "100%25", "50%20off.docx"},
};

QString readFile(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened reads as "<missing>", so a comparison failure shows it was
    // absent rather than empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// Each test runs once for every pair of server name and naming case.
class RemoteNames : public ::testing::TestWithParam<std::tuple<QString, NamedCase>> {
public:
    // Servers are kept across the whole suite, so each one starts once per name, and all of them
    // are dropped after the last test.
    static void TearDownTestSuite() { servers.clear(); }

protected:
    void SetUp() override
    {
        const QString name = std::get<0>(GetParam());
        if (!test::DavTestServerAvailable(name))
            GTEST_SKIP() << name.toStdString() << " is not installed";
        // operator[] makes an empty slot on first use. The server is started only then, and its CA
        // is trusted only if it started. A server that failed to start stays in its slot and is
        // not retried, so every later test for it fails the isRunning check.
        auto& slot = servers[name];
        if (!slot) {
            slot = test::MakeDavTestServer(name);
            if (slot->start())
                platform::addTrustedCertificateFile(slot->caCertificateFile());
        }
        server = slot.get();
        ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
        ASSERT_TRUE(local.isValid());
        const NamedCase& named = std::get<1>(GetParam());
        folder = QString::fromUtf8(named.folder);
        file = QString::fromUtf8(named.file);
        // other.txt gives the folder a second file, which the "*.docx" mask must skip and the
        // two-file count below relies on.
        ASSERT_TRUE(server->writeFile(QStringLiteral("dav/") + folder + QLatin1Char('/') + file, "original"));
        ASSERT_TRUE(server->writeFile(QStringLiteral("dav/") + folder + QStringLiteral("/other.txt"), "x"));
    }

    void TearDown() override
    {
        // The server is still null when SetUp skipped before assigning it.
        if (!server)
            return;
        // Removes the case's folder from the server's disk so the next case starts from nothing.
        QDir(server->davFolder() + QLatin1Char('/') + folder).removeRecursively();
        QStringList names;
        platform::NetConnections().enumConnections(&names);
        for (const QString& connected : names)
            platform::NetConnections().cancelConnection(connected, platform::CONNECT_UPDATE_PROFILE, true);
    }

    // The folder's address with the names encoded once ("/dav/Shared%20Documents/").
    QString folderUrl() const
    {
        return server->httpsUrl(QStringLiteral("/dav/") + platform::encodePathName(folder) + QLatin1Char('/'));
    }
    QString withCredentials(const QString& url) const
    {
        return UrlWithCredentials(url, server->userName(), server->password());
    }
    QString onDisk(const QString& name) const
    {
        // A path on the server's disk uses the names unescaped, just as they are stored.
        return server->davFolder() + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    }

    static std::map<QString, std::unique_ptr<test::DavTestServer>> servers;
    test::DavTestServer* server = nullptr;
    QTemporaryDir local;
    QString folder;
    QString file;
};

std::map<QString, std::unique_ptr<test::DavTestServer>> RemoteNames::servers;

TEST_P(RemoteNames, AreListedUnderTheirOwnNames)
{
    TEasySharePoint sp(withCredentials(folderUrl()), false, TErrorBehavior::ebIgnore, false, false);
    TSharePointSearchRec rec;
    ASSERT_TRUE(sp.FindFirst(QStringLiteral("*.docx"), 0, rec, TErrorBehavior::ebIgnore)) << sp.GetErrors().toStdString();
    QStringList found;
    // A do-while, because FindFirst has already filled rec with the first match.
    do {
        found << rec.SearchRec.Name;
    } while (sp.FindNext(rec));
    sp.FindClose(rec);
    EXPECT_EQ(found, QStringList{file});
    // The name itself as the mask finds the one file.
    ASSERT_TRUE(sp.FindFirst(file, 0, rec, TErrorBehavior::ebIgnore)) << sp.GetErrors().toStdString();
    EXPECT_EQ(rec.SearchRec.Name, file);
    sp.FindClose(rec);
}

TEST_P(RemoteNames, AreReadWrittenRenamedAndDeletedWhateverTheAddressForm)
{
    const QString encoded = folderUrl() + platform::encodePathName(file);
    // As a person types it: the characters themselves, "%" where it is one
    // ("#" is always written as an escape: it would start a bookmark).
    QString typed = server->httpsUrl(QStringLiteral("/dav/")) + folder + QLatin1Char('/') + file;
    typed.replace(QLatin1Char('#'), QLatin1String("%23"));
    // When the names literally hold "%20" or "%25", the typed form would be read as escapes and
    // name another file ("50%20off.docx" would become "50 off.docx"), so only the encoded form is
    // tried.
    const bool percentIsEscape = file.contains(QLatin1String("%20")) || folder.contains(QLatin1String("%25"));
    for (const QString& address : percentIsEscape ? QStringList{encoded} : QStringList{encoded, typed}) {
        SCOPED_TRACE(address.toStdString());
        TEasySharePoint sp(withCredentials(address), false, TErrorBehavior::ebIgnore, false, false);
        const QString copy = local.filePath(QStringLiteral("copy.docx"));
        // The local copy is removed first so each pass downloads it fresh.
        QFile::remove(copy);
        ASSERT_TRUE(sp.Download(copy, false, false, TErrorBehavior::ebIgnore)) << sp.GetErrors().toStdString();
        EXPECT_EQ(readFile(copy), "original");

        QFile changed(copy);
        ASSERT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        changed.write("changed");
        changed.close();
        ASSERT_TRUE(sp.Upload(copy, false, TErrorBehavior::ebIgnore)) << sp.GetErrors().toStdString();
        EXPECT_EQ(readFile(onDisk(file)), "changed");

        // The remote file is deleted and is then recreated from the local copy. After RenameFile,
        // the server holds the changed content under the same name and the local copy is gone.
        ASSERT_TRUE(sp.DeleteFile(TErrorBehavior::ebIgnore)) << sp.GetErrors().toStdString();
        EXPECT_FALSE(QFile::exists(onDisk(file)));
        ASSERT_TRUE(sp.RenameFile(copy, TErrorBehavior::ebIgnore)) << sp.GetErrors().toStdString();
        EXPECT_EQ(readFile(onDisk(file)), "changed");
        EXPECT_FALSE(QFile::exists(copy));
        // Nothing was written under a name encoded twice.
        const QStringList onServer = QDir(server->davFolder() + QLatin1Char('/') + folder).entryList(QDir::Files);
        // Exactly the case's file and other.txt. A third file would be a name written under a
        // different encoding.
        EXPECT_EQ(onServer.size(), 2) << onServer.join(QLatin1Char('|')).toStdString();
        // Restores the original content for the next address form.
        ASSERT_TRUE(server->writeFile(QStringLiteral("dav/") + folder + QLatin1Char('/') + file, "original"));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, RemoteNames,
                         ::testing::Combine(::testing::ValuesIn(test::DavTestServerNames()),
                                            ::testing::ValuesIn(Cases)),
                         [](const auto& info) {
                             // Test names are the server name and the case label joined by "_",
                             // because gtest test names may hold only letters, digits and
                             // underscores.
                             return std::get<0>(info.param).toStdString() + "_" +
                                    std::string(std::get<1>(info.param).label);
                         });

} // namespace
} // namespace scribane
