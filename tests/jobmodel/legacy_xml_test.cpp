// Settings files of older versions in XML: every option by its old element
// name, the defaults of absent elements, "SearchLine" elements at any depth
// in document order, enciphered passwords, and values whose text is no value
// of their type.

#include "legacy_settings_fixture.h"

#include "jobmodel/legacy_xml_values.h"
#include "persistence/xml_document.h"

namespace scribane::testing {
namespace {

using LegacyXml = LegacySettingsTest;

QByteArray legacyFile(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n" + body + "\n</settings>\n";
}

TEST_F(LegacyXml, EveryOptionByItsOldName)
{
    auto settings = load(legacyFile(
        "<Version>17</Version><RunelastFilter>filter.rlf</RunelastFilter>"
        "<StartFolder>/data/jobs</StartFolder><FileType>*.rtf</FileType><IncludeSubdirs>False</IncludeSubdirs>"
        "<RetainFileDates>True</RetainFileDates><Password>open</Password><UnprotectPassword>unprotect</UnprotectPassword>"
        "<FileMode>2</FileMode><CheckFromFile>1</CheckFromFile><FromFilename>lines.txt</FromFilename>"
        "<ListFilename>names.txt</ListFilename><ListOfFiles>a.docx&#13;&#10;b.docx</ListOfFiles>"
        "<Backup>false</Backup><ISOName>Rev</ISOName><ISOIncrement>1.0</ISOIncrement><RestartDocCount>$20</RestartDocCount>"
        "<AllowAlerts>TRUE</AllowAlerts><AppVersion>3</AppVersion><AutoKillSeconds>60</AutoKillSeconds>"
        "<ExeLocation>/opt/word</ExeLocation><LookInType>4</LookInType><Ranges>40</Ranges>"
        "<MatchCase>False</MatchCase><WholeWord>True</WholeWord><LongestFirst>True</LongestFirst>"
        "<SearchType>5</SearchType><Prompt>True</Prompt><MatchByte>True</MatchByte><ReadOnly>True</ReadOnly>"
        "<Highlight>1</Highlight><LinkReport>True</LinkReport><KeepVisible>True</KeepVisible>"
        "<skipIfIdentical>False</skipIfIdentical><acceptRevisions>True</acceptRevisions>"
        "<restartFilename>  /data/jobs/b.docx  </restartFilename><disableAddins>False</disableAddins>"
        "<preventOverlap>True</preventOverlap><replaceHighlightColor>255</replaceHighlightColor>"
        "<RetainLastAccess>True</RetainLastAccess><StartDate>45000</StartDate><HasStartDate>True</HasStartDate>"
        "<StartTime>0.25</StartTime><HasStartTime>True</HasStartTime><EndDate>2024-03-01</EndDate>"
        "<HasEndDate>True</HasEndDate><EndTime>1899-12-30T18:30:00</EndTime><HasEndTime>True</HasEndTime>"
        "<FieldCodes>True</FieldCodes><FirstOnly>True</FirstOnly><ForceSave>True</ForceSave>"
        "<UpdateFieldCodes>True</UpdateFieldCodes><ReadOnlyRecommend>2</ReadOnlyRecommend>"));
    EXPECT_EQ(settings->Version(), 17);
    EXPECT_EQ(settings->FilterFileName(), QStringLiteral("filter.rlf"));
    EXPECT_EQ(settings->StartFolder(), QStringLiteral("/data/jobs"));
    EXPECT_EQ(settings->FileType(), QStringLiteral("*.rtf"));
    EXPECT_FALSE(settings->Search_Subdir());
    EXPECT_TRUE(settings->RetainFileDates());
    EXPECT_EQ(settings->Password(), QStringLiteral("open"));
    EXPECT_EQ(settings->UnprotectPassword(), QStringLiteral("unprotect"));
    EXPECT_EQ(settings->FileMode(), 2);
    EXPECT_TRUE(settings->CheckFromFile());
    EXPECT_EQ(settings->EditFromFileName(), QStringLiteral("lines.txt"));
    EXPECT_EQ(settings->ListFileName(), QStringLiteral("names.txt"));
    EXPECT_EQ(settings->ListOfFiles(), QStringLiteral("a.docx\r\nb.docx"));
    EXPECT_FALSE(settings->Backup());
    EXPECT_EQ(settings->ISOName(), QStringLiteral("Rev"));
    EXPECT_EQ(settings->ISOIncrement(), QStringLiteral("1.0"));
    EXPECT_EQ(settings->RestartDocCount(), 32);
    EXPECT_TRUE(settings->AllowAlerts());
    EXPECT_EQ(settings->AppVersion(), 3);
    EXPECT_EQ(settings->AutoKillSeconds(), 60);
    EXPECT_EQ(settings->ExeLocation(), QStringLiteral("/opt/word"));
    EXPECT_EQ(settings->Ranges(), 40);
    EXPECT_FALSE(settings->Match_Case());
    EXPECT_TRUE(settings->Whole_Word());
    EXPECT_TRUE(settings->LongestFirst());
    EXPECT_EQ(settings->SearchType(), 5);
    EXPECT_TRUE(settings->Prompt());
    EXPECT_TRUE(settings->MatchByte());
    EXPECT_TRUE(settings->ReadOnly());
    EXPECT_EQ(settings->Highlight(), 1);
    EXPECT_TRUE(settings->LinkReport());
    EXPECT_TRUE(settings->KeepVisible());
    EXPECT_FALSE(settings->SkipIfIdentical());
    EXPECT_TRUE(settings->AcceptRevisions());
    EXPECT_EQ(settings->RestartFileName(), QStringLiteral("/data/jobs/b.docx"));
    EXPECT_FALSE(settings->DisableAddins());
    EXPECT_TRUE(settings->PreventOverlap());
    EXPECT_EQ(settings->ReplaceHighlightColor(), 255);
    EXPECT_TRUE(settings->RetainLastAccess());
    EXPECT_EQ(settings->StartDate(), DaysToDateTime(45000));
    EXPECT_EQ(settings->StartTime(), DaysToDateTime(0.25));
    EXPECT_EQ(settings->EndDate(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(settings->EndTime(), QDateTime(TOfficeBase::ZeroDateTime().date(), QTime(18, 30)));
    EXPECT_TRUE(settings->HasStartDate() && settings->HasStartTime() && settings->HasEndDate() && settings->HasEndTime());
    EXPECT_TRUE(settings->InsideFieldCodes());
    EXPECT_TRUE(settings->FirstOnly());
    EXPECT_TRUE(settings->ForceSave());
    EXPECT_TRUE(settings->UpdateFieldCodes());
    EXPECT_EQ(settings->ReadOnlyRecommend(), 2);
    EXPECT_EQ(settings->SearchLines()->Count(), 0);
}

TEST_F(LegacyXml, AbsentElementsGiveTheirDefaults)
{
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    settings->SetFileType(QStringLiteral("*.txt"));
    settings->SetDefaultFileType(QStringLiteral("*.dot"));
    settings->SetMatch_Case(false);
    settings->SetSearch_Subdir(false);
    settings->SetBackup(false);
    settings->SetRestartDocCount(5);
    settings->SetLogLevel(TSettingsBase::llDebug);
    ASSERT_EQ(loadError(*settings, legacyFile("<LookInType>3</LookInType>")), QString());
    EXPECT_EQ(settings->Version(), 0);
    EXPECT_EQ(settings->StartFolder(), TRegistration::myDocuments());
    EXPECT_EQ(settings->FileType(), QStringLiteral("*.dot")) << "the default file type";
    EXPECT_TRUE(settings->Match_Case());
    EXPECT_TRUE(settings->Search_Subdir());
    EXPECT_TRUE(settings->Backup());
    EXPECT_EQ(settings->Ranges(), 7) << "LookInType without Ranges";
    EXPECT_EQ(settings->FileMode(), 0);
    EXPECT_EQ(settings->ISOIncrement(), QStringLiteral("0.1"));
    EXPECT_EQ(settings->RestartDocCount(), 100);
    EXPECT_TRUE(settings->DisableAddins());
    EXPECT_TRUE(settings->SkipIfIdentical());
    EXPECT_EQ(settings->ReplaceHighlightColor(), 65535);
    EXPECT_FALSE(settings->UpdateFieldCodes());
    EXPECT_EQ(settings->StartDate(), TOfficeBase::ZeroDateTime());
    // Options without an element in the old form keep their values.
    EXPECT_EQ(settings->DefaultFileType(), QStringLiteral("*.dot"));
    EXPECT_EQ(settings->LogLevel(), TSettingsBase::llDebug);
}

TEST_F(LegacyXml, ScanForFilesFalseWithoutFileModeIsTheListFile)
{
    struct Row {
        const char* body;
        int fileMode;
    };
    const Row rows[] = {
        {"<ScanForFiles>False</ScanForFiles>", 1},
        {"<ScanForFiles>True</ScanForFiles>", 0},
        {"<ScanForFiles>False</ScanForFiles><FileMode>2</FileMode>", 2},
        {"<ScanForFiles>0</ScanForFiles><FileMode>many</FileMode>", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        EXPECT_EQ(load(legacyFile(row.body))->FileMode(), row.fileMode);
    }
}

TEST_F(LegacyXml, EncipheredPasswordsAreDeciphered)
{
    const QByteArray body = "<PasswordEncrypted>True</PasswordEncrypted><Password>" +
                            EncipherSettingsPassword(QStringLiteral("open s\u00e9same")).toUtf8() +
                            "</Password><UnprotectPassword>" +
                            EncipherSettingsPassword(QStringLiteral("unprotect")).toUtf8() + "</UnprotectPassword>";
    auto settings = load(legacyFile(body));
    EXPECT_EQ(settings->Password(), QStringLiteral("open s\u00e9same"));
    EXPECT_EQ(settings->UnprotectPassword(), QStringLiteral("unprotect"));
    EXPECT_FALSE(settings->PasswordEncrypted()) << "not taken from the file";

    auto plain = load(legacyFile("<PasswordEncrypted>False</PasswordEncrypted><Password>plain</Password>"));
    EXPECT_EQ(plain->Password(), QStringLiteral("plain"));
}

TEST_F(LegacyXml, SearchLinesAtAnyDepthInDocumentOrder)
{
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    settings->SearchLines()->AddObject(QStringLiteral("before"), TSearchLine::create1("before", "", 0, 7, false, false, false, 0, 0, false, true).release());
    ASSERT_EQ(loadError(*settings, legacyFile(
                                       "<SearchLine><FindWhat>one</FindWhat><ReplaceWith>1</ReplaceWith>"
                                       "<MatchCase>True</MatchCase><LookInType>3</LookInType></SearchLine>"
                                       "<Lines><Group><SearchLine><FindWhat>two</FindWhat></SearchLine></Group></Lines>"
                                       "<SearchLine><FindWhat>three</FindWhat><SearchType>$5</SearchType></SearchLine>"
                                       "<FindWhat>not a line</FindWhat>")),
              QString());
    ASSERT_EQ(settings->SearchLines()->Count(), 3);
    const QStringList expected{"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(settings->SearchLines()->Strings(i), QString());
        EXPECT_EQ(settings->SearchLine(i)->Search_Box(), expected[i]);
    }
    EXPECT_EQ(settings->SearchLine(0)->Replace_Box(), QStringLiteral("1"));
    EXPECT_TRUE(settings->SearchLine(0)->Match_Case());
    EXPECT_EQ(settings->SearchLine(0)->Ranges(), 8);
    EXPECT_EQ(settings->SearchLine(2)->SearchType(), 5);
}

TEST_F(LegacyXml, PasswordsInAddressesGoToTheCredentialStore)
{
    auto settings = load(legacyFile(
        "<StartFolder>https://ann:secret@sp.example.com/sites/docs</StartFolder>"
        "<ListOfFiles>http://bob:pw%3A1@intranet/lib/a.docx\r\n/home/c.docx\r\nhttps://carl@sp.example.com/x</ListOfFiles>"));
    EXPECT_EQ(settings->StartFolder(), QStringLiteral("https://ann@sp.example.com/sites/docs"));
    EXPECT_EQ(settings->ListOfFiles(),
              QStringLiteral("http://bob@intranet/lib/a.docx\n/home/c.docx\nhttps://carl@sp.example.com/x"));
    ASSERT_EQ(credentials.size(), 2u);
    EXPECT_EQ(credentials[0].url, QStringLiteral("https://sp.example.com/sites/docs"));
    EXPECT_EQ(credentials[0].password, QStringLiteral("secret"));
    EXPECT_EQ(credentials[1].url, QStringLiteral("http://intranet/lib/a.docx"));
    EXPECT_EQ(credentials[1].user, QStringLiteral("bob"));
    EXPECT_EQ(credentials[1].password, QStringLiteral("pw:1"));

    // With the default receiver, the credential store, the address comes back the same.
    SetLegacyUrlPasswordHook({});
    EXPECT_EQ(TakeLegacyUrlPassword(QStringLiteral("https://ann:secret@sp.example.com/s")),
              QStringLiteral("https://ann@sp.example.com/s"));
    EXPECT_EQ(credentials.size(), 2u);
    const QString saved = root + QStringLiteral("saved.SBJ");
    settings->saveToFile(saved);
    EXPECT_FALSE(readFile(saved).contains("secret"));
    EXPECT_FALSE(readFile(saved).contains("pw"));
}

TEST_F(LegacyXml, ValuesThatAreNoValueOfTheirTypeGiveTheDefault)
{
    struct Row {
        const char* text;
        bool boolean;  // default True
        int integer;   // default 7
        double days;   // default -1
    };
    const Row rows[] = {
        {"true", true, 7, -1},
        {" FALSE ", false, 7, -1},
        {"1", true, 1, 1},
        {"0", false, 0, 0},
        {"yes", true, 7, -1},
        {"$1f", true, 31, -1},
        {"$FFFFFFFF", true, -1, -1},
        {"-$10", true, -16, -1},
        {"$123456789", true, 7, -1},
        {"$", true, 7, -1},
        {"12abc", true, 7, -1},
        {"99999999999", true, 7, 99999999999.0},
        {"-2147483648", true, INT_MIN, -2147483648.0},
        {"2.5", true, 7, 2.5},
        {"2,5", true, 7, -1},
        {"nan", true, 7, -1},
        {"", true, 7, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const XmlDocument doc = XmlDocument::parse(QByteArray("<r><v>") + row.text + "</v></r>");
        EXPECT_EQ(ReadLegacyBool(doc.root(), "v", true), row.boolean);
        EXPECT_EQ(ReadLegacyInteger(doc.root(), "v", 7), row.integer);
        EXPECT_EQ(ReadLegacyFloat(doc.root(), "v", -1), row.days);
        EXPECT_EQ(ReadLegacyInteger(doc.root(), "absent", 7), 7);
    }
    const QDateTime fallback = DaysToDateTime(3);
    const auto dateOf = [&](const char* text) {
        const XmlDocument doc = XmlDocument::parse(QByteArray("<r><v>") + text + "</v></r>");
        return ReadLegacyDateTime(doc.root(), "v", fallback);
    };
    EXPECT_EQ(dateOf("45000.5"), DaysToDateTime(45000.5));
    EXPECT_EQ(dateOf("2023-03-15T10:30:00"), QDateTime(QDate(2023, 3, 15), QTime(10, 30)));
    EXPECT_EQ(dateOf("10:30:00"), DaysToDateTime(10.5 / 24));
    EXPECT_EQ(dateOf("1e300"), fallback);
    EXPECT_EQ(dateOf("15/03/2023"), fallback);
    EXPECT_EQ(dateOf("never"), fallback);
}

TEST_F(LegacyXml, LoadedSavedAndReadBackIsAnEqualJob)
{
    auto settings = load(legacyFile(
        "<Version>20</Version><StartFolder>/data</StartFolder><FileMode>1</FileMode><ListFilename>n.txt</ListFilename>"
        "<PasswordEncrypted>True</PasswordEncrypted><Password>" +
        EncipherSettingsPassword(QStringLiteral("pw")).toUtf8() +
        "</Password><Ranges>9</Ranges><StartDate>45000.75</StartDate><HasStartDate>True</HasStartDate>"
        "<SearchLine><FindWhat>a</FindWhat><ReplaceWith>b</ReplaceWith><Highlight>1</Highlight>"
        "<replaceHighlightColor>255</replaceHighlightColor><FieldCodes>True</FieldCodes></SearchLine>"
        "<SearchLine><FindWhat>c</FindWhat><skipIfIdentical>False</skipIfIdentical></SearchLine>"));
    ASSERT_EQ(settings->SearchLines()->Count(), 2);
    expectEqualJobs(*settings, *savedAndReadBack(*settings));
}

TEST_F(LegacyXml, MalformedXmlFailsAndChangesNothing)
{
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    settings->SetISOName(QStringLiteral("kept"));
    QByteArray deep = "<settings>";
    for (int i = 0; i < 10000; ++i)
        deep += "<SearchLine>";
    for (const QByteArray& bytes : {QByteArray("<settings><SearchLine><FindWhat>x</FindWhat></settings>"), deep}) {
        EXPECT_NE(loadError(*settings, bytes), QString());
        EXPECT_EQ(settings->ISOName(), QStringLiteral("kept"));
        EXPECT_EQ(settings->SearchLines()->Count(), 0);
    }
}

} // namespace
} // namespace scribane::testing
