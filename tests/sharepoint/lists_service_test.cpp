// Finding a file's Lists service by probing upwards, the remembered service
// and check-out requirement, and the three file calls, against a transport
// double that plays the service of the sites it is given and counts calls.
// Each test uses hosts of its own, since the caches last the whole run.
#include "sharepoint/lists_service.h"

#include "tests/support/qt_printers.h"

#include "tests/foundation/log_capture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>

namespace scribane {
namespace {

QByteArray envelopeAround(const QByteArray& body)
{
    return QByteArrayLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>") +
           body + QByteArrayLiteral("</soap:Body></soap:Envelope>");
}

struct Library {
    QString name;
    bool requireCheckout = false;
    QStringList fileRefs; // "<id>;#<path below the server>"
};

// The Lists service of the sites it knows ("https://host/sites/a/" -> its
// libraries); every other address answers 404. Records each call.
class ListsDouble : public IListsTransport {
public:
    std::map<QString, std::vector<Library>> sites;
    QStringList calls; // "<operation> <service URL>"
    int status = 0;    // when set, every call answers with it
    int pageSize = 0;  // rows per GetListItems page (0: all)

    TListsReply post(const QString& serviceUrl, const QByteArray& contentType, const QByteArray& envelope) override
    {
        const QString operation = QString::fromUtf8(contentType).section(QStringLiteral("soap/"), 1).chopped(1);
        calls.append(operation + QLatin1Char(' ') + serviceUrl);
        if (status)
            return {status, QByteArray()};
        const QString site = serviceUrl.left(serviceUrl.size() - QStringLiteral("_vti_bin/Lists.asmx").size());
        const auto found = sites.find(site);
        if (found == sites.end())
            return {404, QByteArrayLiteral("<html>not found</html>")};
        const QString request = QString::fromUtf8(envelope);
        if (operation == QLatin1String("GetListCollection")) {
            QByteArray lists;
            for (const Library& library : found->second)
                lists += QStringLiteral("<List Name=\"%1\" ItemCount=\"%2\" RequireCheckout=\"%3\"/>")
                             .arg(library.name)
                             .arg(library.fileRefs.size())
                             .arg(library.requireCheckout ? QStringLiteral("True") : QStringLiteral("False"))
                             .toUtf8();
            return {200, envelopeAround("<GetListCollectionResponse><GetListCollectionResult><Lists>" + lists +
                                        "</Lists></GetListCollectionResult></GetListCollectionResponse>")};
        }
        if (operation == QLatin1String("GetListItems")) {
            const QString name = QRegularExpression(QStringLiteral("<listName>([^<]*)</listName>")).match(request).captured(1);
            const QString from = QRegularExpression(QStringLiteral("p_ID=(\\d+)")).match(request).captured(1);
            for (const Library& library : found->second) {
                if (library.name != name)
                    continue;
                const int start = from.toInt();
                const int end = pageSize ? std::min<int>(start + pageSize, library.fileRefs.size()) : library.fileRefs.size();
                QByteArray rows;
                for (int i = start; i < end; ++i)
                    rows += QStringLiteral("<z:row ows_FileRef=\"%1\"/>").arg(library.fileRefs[i]).toUtf8();
                const QByteArray next =
                    end < library.fileRefs.size() ? QStringLiteral(" ListItemCollectionPositionNext=\"Paged=TRUE&amp;p_ID=%1\"").arg(end).toUtf8()
                                                  : QByteArray();
                return {200, envelopeAround("<GetListItemsResponse><GetListItemsResult><listitems><rs:data xmlns:rs=\"r\"" + next +
                                            ">" + rows + "</rs:data></listitems></GetListItemsResult></GetListItemsResponse>")};
            }
            return {500, envelopeAround("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                                        "<soap:Reason><soap:Text xml:lang=\"en\">List does not exist.</soap:Text></soap:Reason>"
                                        "</soap:Fault>")};
        }
        return {200, envelopeAround(("<" + operation + "Response><" + operation + "Result>true</" + operation + "Result></" +
                                     operation + "Response>")
                                        .toUtf8())};
    }

    int count(const QString& operation) const
    {
        return static_cast<int>(calls.filter(QRegularExpression(QLatin1Char('^') + operation + QLatin1Char(' '))).size());
    }
};

TEST(ListsService, ParentFolders)
{
    const struct {
        const char* url;
        const char* parent;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"/sites/a/Lib/", "/sites/a/"},
        {"/sites/", "/"},
        {"https://h/sites/", "https://h/"},
        {"https://h/", "https://"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlParentFolder(QString::fromUtf8(c.url)), QString::fromUtf8(c.parent)) << c.url;
}

TEST(ListsService, ServiceAddressesGivenDirectlyCostNoCall)
{
    ListsDouble service;
    EXPECT_EQ(FileUrlToListUrl(QStringLiteral("https://direct.invalid/s/_vti_bin/Lists.asmx"), service),
              QStringLiteral("https://direct.invalid/s/_vti_bin/Lists.asmx"));
    EXPECT_EQ(FileUrlToListUrl(QStringLiteral("https://direct.invalid/s/_vti_bin/Views.asmx"), service),
              QStringLiteral("https://direct.invalid/s/_vti_bin/Lists.asmx"));
    EXPECT_TRUE(service.calls.isEmpty());
}

TEST(ListsService, AFileProbesFromItsFoldersParentAndASecondFileNever)
{
    ListsDouble service;
    service.sites[QStringLiteral("https://probe.invalid/sites/")] = {};
    const QString file = QStringLiteral("https://probe.invalid/sites/a/Lib/Sub/x.docx");
    EXPECT_EQ(FileUrlToListUrl(file, service), QStringLiteral("https://probe.invalid/sites/_vti_bin/Lists.asmx"));
    EXPECT_EQ(service.calls, QStringList({
                                 QStringLiteral("GetListCollection https://probe.invalid/sites/a/Lib/_vti_bin/Lists.asmx"),
                                 QStringLiteral("GetListCollection https://probe.invalid/sites/a/_vti_bin/Lists.asmx"),
                                 QStringLiteral("GetListCollection https://probe.invalid/sites/_vti_bin/Lists.asmx"),
                             }));
    service.calls.clear();
    // Another file of the folder, a file of a sub-folder, any letter case.
    EXPECT_EQ(FileUrlToListUrl(QStringLiteral("https://probe.invalid/sites/a/Lib/Sub/y.docx"), service),
              QStringLiteral("https://probe.invalid/sites/_vti_bin/Lists.asmx"));
    EXPECT_EQ(FileUrlToListUrl(QStringLiteral("https://PROBE.invalid/Sites/A/lib/sub/deeper/z.docx"), service),
              QStringLiteral("https://probe.invalid/sites/_vti_bin/Lists.asmx"));
    EXPECT_TRUE(service.calls.isEmpty()) << service.calls.join(QLatin1Char('\n')).toStdString();
}

TEST(ListsService, NoSiteAnsweringGivesNoAddressAfterTheRoot)
{
    ListsDouble service;
    EXPECT_EQ(FileUrlToListUrl(QStringLiteral("http://none.invalid:8080/a/b/c.docx"), service), QString());
    EXPECT_EQ(service.calls.size(), 2);
    EXPECT_EQ(service.calls.last(), QStringLiteral("GetListCollection http://none.invalid:8080/_vti_bin/Lists.asmx"));
    // The three calls then fail with the missing address.
    try {
        ListsCheckOutFile(QStringLiteral("http://none.invalid:8080/a/b/c.docx"), service);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("PROGRAMMING ERROR: No URL provided."));
    }
}

// A plain WebDAV server, where no site answers: no check-out is demanded,
// nothing is recorded as an error, and the log says it once per server.
TEST(ListsService, AServerWithoutTheServiceDemandsNoCheckoutAndSaysSoOnce)
{
    ListsDouble service;
    QStringList recorded;
    QStringList entries;
    {
        scribane::testing::LogCapture log(llDebug);
        for (const char* file : {"https://plain.invalid:8443/dav/a b.docx", "https://plain.invalid:8443/dav/sub/c.docx",
                                 "https://other-plain.invalid/d.docx"})
            EXPECT_FALSE(ListsRequiresCheckout(QString::fromUtf8(file), service,
                                               [&](const Exception& e) { recorded.append(ExceptionEntryText(e)); }));
        entries = log.entries();
    }
    EXPECT_TRUE(recorded.isEmpty()) << recorded.join(QLatin1Char('\n')).toStdString();
    const QStringList said = entries.filter(QStringLiteral("answers the SharePoint Lists service"));
    EXPECT_EQ(said, (QStringList{QStringLiteral("Info No site of https://plain.invalid:8443 answers the SharePoint Lists "
                                                "service: it is a plain WebDAV server, whose documents are never "
                                                "checked out or in"),
                                 QStringLiteral("Info No site of https://other-plain.invalid answers the SharePoint "
                                                "Lists service: it is a plain WebDAV server, whose documents are never "
                                                "checked out or in")}));
    EXPECT_TRUE(entries.filter(QStringLiteral("PROGRAMMING ERROR")).isEmpty()) << entries.join('\n').toStdString();
}

TEST(ListsService, ARefusedLogOnEndsTheProbe)
{
    ListsDouble service;
    service.status = 401;
    EXPECT_THROW(FileUrlToListUrl(QStringLiteral("https://refused.invalid/a/b/c/d.docx"), service), ESOAPHttpError);
    EXPECT_EQ(service.calls.size(), 1);
    QStringList recorded;
    EXPECT_FALSE(ListsRequiresCheckout(QStringLiteral("https://refused.invalid/a/b/c/d.docx"), service,
                                       [&](const Exception& e) { recorded.append(ExceptionEntryText(e)); }));
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_TRUE(recorded[0].contains(QStringLiteral("401")));
}

TEST(ListsService, CheckoutRequirementOfASubSiteFileIsFoundAndRemembered)
{
    ListsDouble service;
    service.pageSize = 2;
    service.sites[QStringLiteral("https://req.invalid/sites/team/")] = {
        {QStringLiteral("{EMPTY}"), true, {}},
        {QStringLiteral("{OTHER}"), false, {QStringLiteral("1;#sites/team/Other/q.docx")}},
        {QStringLiteral("{DOCS}"),
         true,
         {QStringLiteral("1;#sites/team/Shared Documents/a.docx"), QStringLiteral("2;#sites/team/Shared Documents/b.docx"),
          QStringLiteral("3;#sites/team/Shared Documents/Deep/Report 2024.docx")}},
    };
    std::vector<QString> errors;
    const auto record = [&](const Exception& e) { errors.push_back(ExceptionEntryText(e)); };
    EXPECT_TRUE(ListsRequiresCheckout(QStringLiteral("https://req.invalid/sites/team/Shared%20Documents/deep/report%202024.DOCX"),
                                      service, record));
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(service.count(QStringLiteral("GetListItems")), 3) << "two pages of {DOCS}, one of {OTHER}, none of {EMPTY}";

    // Any file of the site, in another library too: remembered, no call.
    service.calls.clear();
    EXPECT_TRUE(ListsRequiresCheckout(QStringLiteral("https://req.invalid/sites/team/Other/q.docx"), service, record));
    EXPECT_TRUE(service.calls.isEmpty()) << service.calls.join(QLatin1Char('\n')).toStdString();
}

TEST(ListsService, NoMatchingFileGivesFalseAndIsNotRemembered)
{
    ListsDouble service;
    service.sites[QStringLiteral("https://nomatch.invalid/")] = {{QStringLiteral("{DOCS}"), true, {QStringLiteral("1;#Lib/a.docx")}}};
    std::vector<QString> errors;
    const auto record = [&](const Exception& e) { errors.push_back(ExceptionEntryText(e)); };
    EXPECT_FALSE(ListsRequiresCheckout(QStringLiteral("https://nomatch.invalid/Lib/other.docx"), service, record));
    EXPECT_TRUE(errors.empty());
    const int callsBefore = static_cast<int>(service.calls.size());
    EXPECT_FALSE(ListsRequiresCheckout(QStringLiteral("https://nomatch.invalid/Lib/other.docx"), service, record));
    EXPECT_GT(service.calls.size(), callsBefore) << "nothing was remembered, so it asks again";
    // The root site's file is then remembered under the root.
    EXPECT_TRUE(ListsRequiresCheckout(QStringLiteral("https://nomatch.invalid/Lib/a.docx"), service, record));
    service.calls.clear();
    EXPECT_TRUE(ListsRequiresCheckout(QStringLiteral("https://nomatch.invalid/Lib/other.docx"), service, record));
    EXPECT_TRUE(service.calls.isEmpty());

    // A site without lists: False, with the reason recorded.
    service.sites[QStringLiteral("https://empty.invalid/")] = {};
    EXPECT_FALSE(ListsRequiresCheckout(QStringLiteral("https://empty.invalid/Lib/a.docx"), service, record));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("holds no lists")));
}

TEST(ListsService, FileCallsGoToTheFilesSite)
{
    ListsDouble service;
    service.sites[QStringLiteral("http://calls.invalid/")] = {};
    const QString file = QStringLiteral("http://calls.invalid/Lib/a.docx");
    EXPECT_TRUE(ListsCheckOutFile(file, service));
    EXPECT_TRUE(ListsCheckInFile(file, QStringLiteral("c"), TSharePointCheckingType::spctOverwriteCheckin, service));
    EXPECT_TRUE(ListsUndoCheckOut(file, service));
    EXPECT_EQ(service.calls, QStringList({
                                 QStringLiteral("GetListCollection http://calls.invalid/_vti_bin/Lists.asmx"),
                                 QStringLiteral("CheckOutFile http://calls.invalid/_vti_bin/Lists.asmx"),
                                 QStringLiteral("CheckInFile http://calls.invalid/_vti_bin/Lists.asmx"),
                                 QStringLiteral("UndoCheckOut http://calls.invalid/_vti_bin/Lists.asmx"),
                             }));
    try {
        TListsSoap(service, QStringLiteral("http://calls.invalid/Lib/"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("BAD URL: it must be of the managing kind (containing \"/_vti_bin/\" )."));
    }
}

} // namespace
} // namespace scribane
