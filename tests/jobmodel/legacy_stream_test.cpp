// Settings files of the binary component form: the values of each format
// version, the one line of versions 1 to 5, nested lines from version 6, the
// fixed values every version ends with, and hostile streams, which fail
// cleanly and leave the job as it was.

#include "legacy_settings_fixture.h"
#include "legacy_stream_builder.h"

namespace scribane::testing {
namespace {

using LegacyStream = LegacySettingsTest;
using W = ComponentStreamWriter;

// A job holding values unlike a new object's, so that fixed values show.
std::unique_ptr<TSettings> busyJob()
{
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    settings->SearchLines()->AddObject(QStringLiteral("old"), TSearchLine::create1("old", "x", 0, 7, false, false, false, 0, 0, false, true).release());
    settings->SetMatchByte(true);
    settings->SetHighlight(2);
    settings->SetReplaceHighlightColor(255);
    settings->SetPrompt(true);
    settings->SetSkipIfIdentical(false);
    settings->SetReadOnly(true);
    settings->SetKeepVisible(true);
    settings->SetAcceptRevisions(true);
    settings->SetRetainLastAccess(true);
    settings->SetAllowAlerts(true);
    settings->SetAppVersion(3);
    settings->SetISOName(QStringLiteral("Rev"));
    settings->SetLinkReport(true);
    settings->SetListOfFiles(QStringLiteral("kept.docx"));
    settings->SetAutoKillSeconds(30);
    return settings;
}

void loadInto(TSettings& settings, const QByteArray& bytes, const QString& fileName)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    settings.loadFromFile(fileName);
}

TEST_F(LegacyStream, Version1GivesOneLineWhoseEntryIsItsFindText)
{
    OldStreamJob job;
    job.version = 1;
    job.filter = QStringLiteral("filter.rlf");
    job.startFolder = root + QStringLiteral("docs");
    job.find = QStringLiteral("colour");
    job.replace = QStringLiteral("color");
    job.subdirs = false;
    job.matchCase = true;
    job.wholeWord = true;
    job.wildcards = true;
    auto settings = busyJob();
    loadInto(*settings, settingsStream(job), root + QStringLiteral("v1.SBJ"));

    EXPECT_EQ(settings->Version(), 1);
    EXPECT_EQ(settings->FilterFileName(), QStringLiteral("filter.rlf"));
    EXPECT_EQ(settings->StartFolder(), root + QStringLiteral("docs"));
    EXPECT_EQ(settings->FileType(), QStringLiteral("*.doc*"));
    EXPECT_FALSE(settings->Search_Subdir());
    EXPECT_TRUE(settings->Match_Case());
    EXPECT_TRUE(settings->Whole_Word());
    EXPECT_EQ(settings->SearchType(), 1);
    EXPECT_EQ(settings->Ranges(), 7);
    ASSERT_EQ(settings->SearchLines()->Count(), 1) << "the lines of the job before are gone";
    EXPECT_EQ(settings->SearchLines()->Strings(0), QStringLiteral("colour"));
    const TSearchLine* line = settings->SearchLine(0);
    EXPECT_EQ(line->Search_Box(), QStringLiteral("colour"));
    EXPECT_EQ(line->Replace_Box(), QStringLiteral("color"));
    EXPECT_EQ(line->SearchType(), 1);
    EXPECT_EQ(line->Ranges(), 7);
    EXPECT_TRUE(line->Match_Case());
    EXPECT_TRUE(line->Whole_Word());
    // The line takes the job's search controls as they stood.
    EXPECT_TRUE(line->MatchByte());
    EXPECT_EQ(line->Highlight(), 2);
    EXPECT_EQ(line->ReplaceHighlightColor(), 255);
    EXPECT_TRUE(line->Prompt());
    EXPECT_FALSE(line->SkipIfIdentical());
    EXPECT_FALSE(line->InsideFieldCodes());
    EXPECT_FALSE(line->FirstOnly());
    EXPECT_FALSE(line->HasFormatChanges());

    // The fixed values of versions 1 to 5 and of every version.
    EXPECT_FALSE(settings->CheckFromFile());
    EXPECT_FALSE(settings->LinkReport());
    EXPECT_FALSE(settings->ForceSave());
    EXPECT_FALSE(settings->Backup());
    EXPECT_FALSE(settings->AllowAlerts());
    EXPECT_TRUE(settings->UpdateFieldCodes());
    EXPECT_EQ(settings->AppVersion(), 0);
    EXPECT_EQ(settings->ReadOnlyRecommend(), 0);
    EXPECT_EQ(settings->ISOName(), QString());
    EXPECT_EQ(settings->ISOIncrement(), QString());
    EXPECT_EQ(settings->Password(), QString());
    EXPECT_FALSE(settings->Prompt());
    EXPECT_TRUE(settings->SkipIfIdentical());
    EXPECT_FALSE(settings->ReadOnly());
    EXPECT_FALSE(settings->KeepVisible());
    EXPECT_FALSE(settings->AcceptRevisions());
    EXPECT_FALSE(settings->RetainLastAccess());
    // Options the stream does not name keep their values.
    EXPECT_TRUE(settings->MatchByte());
    EXPECT_EQ(settings->ListOfFiles(), QStringLiteral("kept.docx"));
    EXPECT_EQ(settings->AutoKillSeconds(), 30);
}

TEST_F(LegacyStream, OldSearchTypesAndLookInSets)
{
    struct Row {
        const char* what;
        OldStreamJob job;
        int searchType;
        int ranges;
        bool fieldCodes;
    };
    auto job = [](int version, auto&& change) {
        OldStreamJob j;
        j.version = version;
        j.find = QStringLiteral("f");
        j.fileType = QStringLiteral("*.rtf");
        change(j);
        return j;
    };
    const Row rows[] = {
        {"v1 no flags", job(1, [](OldStreamJob&) {}), 0, 7, false},
        {"v1 word forms wins", job(1, [](OldStreamJob& j) { j.wordForms = j.wildcards = j.soundsLike = true; }), 3, 7, false},
        {"v2 sounds like", job(2, [](OldStreamJob& j) { j.soundsLike = true; }), 2, 7, false},
        {"v3 Glyphmatch flag: field codes", job(3, [](OldStreamJob& j) { j.glyphmatch = true; }), 0, 7, true},
        {"v4 type 5", job(4, [](OldStreamJob& j) { j.searchType = 5; }), 0, 15, false},
        {"v4 type 6", job(4, [](OldStreamJob& j) { j.searchType = 6; }), 0, 7, false},
        {"v4 type 4", job(4, [](OldStreamJob& j) { j.searchType = 4; j.wordForms = true; }), 0, 7, true},
        {"v4 unknown type stays", job(4, [](OldStreamJob& j) { j.searchType = 9; }), 9, 0, false},
        {"v5 items 17 and 18, not the flags",
         job(5, [](OldStreamJob& j) {
             j.wordForms = j.glyphmatch = true;
             j.searchType = 4;
             j.searchType5 = 5;
             j.ranges5 = 8;
             j.fieldCodes5 = true;
             j.retainFileDates = true;
         }),
         5, 8, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto settings = busyJob();
        loadInto(*settings, settingsStream(row.job), root + QStringLiteral("old.SBJ"));
        EXPECT_EQ(settings->SearchType(), row.searchType);
        EXPECT_EQ(settings->Ranges(), row.ranges);
        EXPECT_EQ(settings->InsideFieldCodes(), row.fieldCodes);
        EXPECT_EQ(settings->FileType(), row.job.version >= 3 ? QStringLiteral("*.rtf") : QStringLiteral("*.doc*"));
        EXPECT_EQ(settings->RetainFileDates(), row.job.version == 5);
        ASSERT_EQ(settings->SearchLines()->Count(), 1);
        const TSearchLine* line = settings->SearchLine(0);
        EXPECT_EQ(line->SearchType(), row.searchType);
        EXPECT_EQ(line->Ranges(), row.ranges == 0 ? 1 : row.ranges) << "a line looks somewhere";
        EXPECT_EQ(line->InsideFieldCodes(), row.fieldCodes);
    }
}

StreamLine fullLine()
{
    StreamLine line;
    line.find = QStringLiteral("find \u00e9");
    line.replace = QStringLiteral("replace");
    line.searchType = 5;
    line.ranges = 24;
    line.matchCase = line.wholeWord = line.fieldCodes = line.firstOnly = line.prompt = line.matchByte = true;
    line.highlight = 2;
    line.skipIfIdentical = false;
    return line;
}

StreamJob fullJob(int version, const QString& folder)
{
    StreamJob job;
    job.version = version;
    job.filter = QStringLiteral("f.rlf");
    job.startFolder = folder;
    job.subdirs = true;
    job.fileType = QStringLiteral("*.docx");
    job.retainFileDates = true;
    job.password = QStringLiteral("open sesame");
    job.lines = {fullLine(), StreamLine{QStringLiteral("second"), QString()}};
    job.checkFromFile = true;
    job.editFromFileName = QStringLiteral("list.txt");
    job.searchType = 2;
    job.ranges = 3;
    job.matchCase = job.wholeWord = job.fieldCodes = job.firstOnly = job.forceSave = true;
    job.updateFieldCodes = false;
    job.listFileName = QStringLiteral("names.txt");
    job.scanForFiles = false;
    job.unprotectPassword = QStringLiteral("unprotect");
    job.backup = false;
    job.prompt = true;
    return job;
}

TEST_F(LegacyStream, EachVersionReadsItsOwnValues)
{
    struct Expect {
        int version;
        bool firstOnly, prompt, matchByte;
        int highlight;
        bool skipIfIdentical;
    };
    // What the first line of fullLine() has after each version.
    const Expect expectations[] = {
        {13, true, false, false, 0, true}, {20, true, true, true, 0, true},
        {21, true, true, true, 1, true},   {24, true, true, true, 2, false},
    };
    for (const Expect& e : expectations) {
        SCOPED_TRACE(e.version);
        const int v = e.version;
        auto settings = busyJob();
        loadInto(*settings, settingsStream(fullJob(v, root + QStringLiteral("docs"))), root + QStringLiteral("new.SBJ"));
        EXPECT_EQ(settings->Version(), v);
        EXPECT_EQ(settings->FilterFileName(), QStringLiteral("f.rlf"));
        EXPECT_TRUE(settings->Search_Subdir());
        EXPECT_EQ(settings->FileType(), QStringLiteral("*.docx"));
        EXPECT_TRUE(settings->RetainFileDates());
        EXPECT_EQ(settings->Password(), QStringLiteral("open sesame"));
        EXPECT_TRUE(settings->CheckFromFile());
        EXPECT_EQ(settings->EditFromFileName(), QStringLiteral("list.txt"));
        EXPECT_EQ(settings->SearchType(), 2);
        EXPECT_EQ(settings->Ranges(), 3);
        EXPECT_TRUE(settings->Match_Case());
        EXPECT_TRUE(settings->FirstOnly());
        EXPECT_TRUE(settings->ForceSave());
        EXPECT_FALSE(settings->UpdateFieldCodes());
        EXPECT_EQ(settings->ListFileName(), QStringLiteral("names.txt"));
        EXPECT_EQ(settings->FileMode(), 1) << "scan for files False";
        EXPECT_EQ(settings->UnprotectPassword(), v >= 14 ? QStringLiteral("unprotect") : QString());
        EXPECT_EQ(settings->Backup(), v < 15);
        EXPECT_EQ(settings->Prompt(), v >= 18);
        EXPECT_EQ(settings->AppVersion(), 0);
        EXPECT_EQ(settings->ISOName(), QString());
        EXPECT_FALSE(settings->AllowAlerts());
        EXPECT_TRUE(settings->LinkReport()) << "kept from version 7 on";

        ASSERT_EQ(settings->SearchLines()->Count(), 2);
        EXPECT_EQ(settings->SearchLines()->Strings(0), QString());
        const TSearchLine* line = settings->SearchLine(0);
        EXPECT_EQ(line->Search_Box(), QStringLiteral("find \u00e9"));
        EXPECT_EQ(line->Replace_Box(), QStringLiteral("replace"));
        EXPECT_EQ(line->SearchType(), 5);
        EXPECT_EQ(line->Ranges(), 24);
        EXPECT_TRUE(line->Match_Case());
        EXPECT_TRUE(line->Whole_Word());
        EXPECT_TRUE(line->InsideFieldCodes());
        EXPECT_EQ(line->FirstOnly(), e.firstOnly);
        EXPECT_EQ(line->Prompt(), e.prompt);
        EXPECT_EQ(line->MatchByte(), e.matchByte);
        EXPECT_EQ(line->Highlight(), e.highlight);
        EXPECT_EQ(line->SkipIfIdentical(), e.skipIfIdentical);
        EXPECT_EQ(line->ReplaceHighlightColor(), 65535);
        EXPECT_EQ(line->ChangesCount(), 0);
        EXPECT_EQ(line->LastResponse(), 0);
        EXPECT_EQ(settings->SearchLine(1)->Search_Box(), QStringLiteral("second"));
    }
}

TEST_F(LegacyStream, AbsentValuesOfVersion6)
{
    StreamJob job = fullJob(6, root + QStringLiteral("docs"));
    auto settings = busyJob();
    loadInto(*settings, settingsStream(job), root + QStringLiteral("v6.SBJ"));
    EXPECT_FALSE(settings->CheckFromFile());
    EXPECT_FALSE(settings->LinkReport());
    EXPECT_EQ(settings->EditFromFileName(), QString());
    EXPECT_EQ(settings->SearchType(), 0);
    EXPECT_EQ(settings->Ranges(), 7);
    EXPECT_FALSE(settings->Match_Case());
    EXPECT_FALSE(settings->Whole_Word());
    EXPECT_FALSE(settings->InsideFieldCodes());
    EXPECT_FALSE(settings->FirstOnly());
    EXPECT_FALSE(settings->ForceSave());
    EXPECT_TRUE(settings->UpdateFieldCodes());
    EXPECT_EQ(settings->ListFileName(), QString());
    EXPECT_EQ(settings->FileMode(), 0);
    EXPECT_EQ(settings->UnprotectPassword(), QString());
    EXPECT_TRUE(settings->Backup());
    EXPECT_FALSE(settings->Prompt());
    ASSERT_EQ(settings->SearchLines()->Count(), 2);
    const TSearchLine* line = settings->SearchLine(0);
    EXPECT_EQ(line->Search_Box(), QStringLiteral("find \u00e9"));
    EXPECT_TRUE(line->InsideFieldCodes());
    EXPECT_FALSE(line->FirstOnly());
    EXPECT_FALSE(line->Prompt());
    EXPECT_FALSE(line->MatchByte());
    EXPECT_EQ(line->Highlight(), 0);
    EXPECT_TRUE(line->SkipIfIdentical());
}

TEST_F(LegacyStream, PublishedAndUnknownRootProperties)
{
    const QByteArray bytes = settingsStream(fullJob(24, root + QStringLiteral("docs")), [](W& w) {
        w.property("ISOName").string("Revision");
        w.property("RestartDocCount").integer(12);
        w.property("NoSuchOption").listBegin().integer(1).listBegin().string("x").listEnd().listEnd();
    });
    auto settings = busyJob();
    loadInto(*settings, bytes, root + QStringLiteral("props.SBJ"));
    EXPECT_EQ(settings->ISOName(), QString()) << "the data that follows sets it";
    EXPECT_EQ(settings->RestartDocCount(), 12);
    EXPECT_EQ(settings->SearchLines()->Count(), 2);
}

TEST_F(LegacyStream, TheSignatureInAnyCaseIsAStreamButOnlyTPF0IsRead)
{
    QByteArray lower = settingsStream(fullJob(24, root));
    lower.replace(0, 4, "tpf0");
    QByteArray other = settingsStream(fullJob(24, root));
    other.replace(0, 4, "TpF1");
    for (const QByteArray& bytes : {lower, other}) {
        auto settings = busyJob();
        EXPECT_TRUE(loadError(*settings, bytes).startsWith(QStringLiteral("Invalid stream format")));
        EXPECT_EQ(settings->SearchLines()->Count(), 1);
    }
}

TEST_F(LegacyStream, AnotherClassAsALineFails)
{
    const QByteArray bytes = settingsStreamWith([](W& w) {
        w.integer(24).string("").string("").boolean(true).boolean(true).string("*.doc").boolean(false).string("");
        w.listBegin().componentStart("TButton").end().end().listEnd();
    });
    auto settings = busyJob();
    EXPECT_TRUE(loadError(*settings, bytes).startsWith(QStringLiteral("Class TButton not found")));
}

// Every way a stream can break leaves the job exactly as it was.
void expectUnchanged(const TSettings& settings)
{
    auto reference = busyJob();
    for (int i = 0; i < reference->AllPropertyCount(); ++i) {
        const TPropInfo& info = *reference->AllProperty(i)->PropInfo;
        if (info.Kind != tkClass) {
            EXPECT_EQ(GetPropValue(&settings, info, false), GetPropValue(reference.get(), info, false))
                << info.Name.toStdString();
        }
    }
    ASSERT_EQ(settings.SearchLines()->Count(), 1);
    EXPECT_EQ(settings.SearchLine(0)->Search_Box(), QStringLiteral("old"));
}

TEST_F(LegacyStream, EveryTruncationOfAVersion24StreamFailsCleanly)
{
    const QByteArray stream = settingsStream(fullJob(24, root + QStringLiteral("docs")));
    auto settings = busyJob();
    for (qsizetype length = 3; length < stream.size(); ++length) {
        SCOPED_TRACE(length);
        const QString message = loadError(*settings, stream.left(length));
        EXPECT_TRUE(message.contains(QStringLiteral(" at byte "))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("broken.SBJ"))) << message.toStdString();
    }
    expectUnchanged(*settings);
}

TEST_F(LegacyStream, HostileLengthsAndNestingFailCleanly)
{
    const auto prefix = [](W& w) {
        w.integer(24).string("").string("").boolean(true).boolean(true);
    };
    const QByteArray hugeLength = settingsStreamWith([&](W& w) {
        prefix(w);
        w.byte(W::vaLString).little<qint32>(0x7FFFFFFF).raw("*.doc");
    });
    const QByteArray hugeWide = settingsStreamWith([&](W& w) {
        prefix(w);
        w.byte(W::vaWString).little<qint32>(0x7FFFFFFF).raw("*.doc");
    });
    W deepLists;
    for (int i = 0; i < 10000; ++i)
        deepLists.listBegin();
    const QByteArray deepProperty = settingsStream(fullJob(24, root), [&](W& w) { w.property("Deep").raw(deepLists.data()); });
    const QByteArray deepLines = settingsStreamWith([&](W& w) {
        prefix(w);
        w.string("*.doc").boolean(false).string("").listBegin();
        for (int i = 0; i < 10000; ++i)
            w.componentStart("TSearchLine").end();
    });
    struct Row {
        const char* what;
        QByteArray bytes;
        const char* message;
    };
    const Row rows[] = {
        {"length 0x7FFFFFFF", hugeLength, "Stream read error"},
        {"wide length 0x7FFFFFFF", hugeWide, "Stream read error"},
        {"lists 10,000 deep", deepProperty, "Values nested deeper than"},
        {"lines 10,000 deep", deepLines, "Class TSearchLine not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto settings = busyJob();
        EXPECT_TRUE(loadError(*settings, row.bytes).startsWith(QLatin1String(row.message)));
        expectUnchanged(*settings);
    }
}

TEST_F(LegacyStream, APasswordInTheStartFolderGoesToTheCredentialStore)
{
    auto settings = busyJob();
    loadInto(*settings, settingsStream(fullJob(24, QStringLiteral("https://ann:s%40cret@sp.example.com/sites/docs"))),
             root + QStringLiteral("url.SBJ"));
    EXPECT_EQ(settings->StartFolder(), QStringLiteral("https://ann@sp.example.com/sites/docs"));
    ASSERT_EQ(credentials.size(), 1u);
    EXPECT_EQ(credentials[0].url, QStringLiteral("https://sp.example.com/sites/docs"));
    EXPECT_EQ(credentials[0].user, QStringLiteral("ann"));
    EXPECT_EQ(credentials[0].password, QStringLiteral("s@cret"));
}

TEST_F(LegacyStream, EachVersionLoadedSavedAndReadBackIsAnEqualJob)
{
    for (const int v : {1, 3, 5}) {
        SCOPED_TRACE(v);
        OldStreamJob job;
        job.version = v;
        job.find = QStringLiteral("a");
        job.replace = QStringLiteral("b");
        job.fileType = QStringLiteral("*.dot");
        job.searchType = 2;
        job.searchType5 = 4;
        job.ranges5 = 16;
        job.startFolder = root;
        auto settings = load(settingsStream(job));
        expectEqualJobs(*settings, *savedAndReadBack(*settings));
    }
    for (const int v : {6, 13, 20, 21, 24}) {
        SCOPED_TRACE(v);
        auto settings = load(settingsStream(fullJob(v, root + QStringLiteral("docs"))));
        expectEqualJobs(*settings, *savedAndReadBack(*settings));
    }
}

} // namespace
} // namespace scribane::testing
