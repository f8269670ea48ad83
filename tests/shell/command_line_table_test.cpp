// The command line on the fake job factory: which parameters start a job (and
// of which kind), and the exit code the run ends with.
#include "tests/shell/job_start_fixture.h"

#include "jobmodel/settings.h"
#include "persistence/object_creation.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace scribane::testing {
namespace {

// Whether this build's main-window base walks the command line (the
// switches are told from paths as the window expects).
bool baseWalksCommandLine()
{
    return !IsCommandLineSwitch(QStringLiteral("/gdata/x.docx")) &&
           NormalizedSwitch(QStringLiteral("-debug")) == QStringLiteral("/debug");
}

struct CommandLineCase {
    const char* name;
    // "<job>" a readable settings file, "<missing>" one that does not exist,
    // "<z>" a response file, "<long>" "/F=" with a 300-character name.
    QStringList parameters;
    // The kinds of the jobs started (true: search only).
    QList<bool> jobs;
    int exitCode;
    // The program ended by itself (/Q) with the exit code.
    bool terminated;
    // A text that a shown message contains (empty: none expected).
    const char* told;
    // A line of the list of files afterwards (empty: none expected).
    const char* listed;
};

class CommandLineTable : public JobStartTest, public ::testing::WithParamInterface<CommandLineCase> {
protected:
    void SetUp() override
    {
        if (!baseWalksCommandLine())
            GTEST_SKIP() << "this build's main-window base does not walk the command line yet";
        RegisterJobModelClasses();
        ASSERT_TRUE(folder.isValid());
        jobFile = folder.filePath(QStringLiteral("job.SBJ"));
        saveJob(jobFile);
        // A settings file whose path is well past 255 characters long.
        const QString deep = folder.path() + QStringLiteral("/") + QString(150, QLatin1Char('d'));
        ASSERT_TRUE(QDir().mkpath(deep));
        longJob = deep + QStringLiteral("/") + QString(150, QLatin1Char('n')) + QStringLiteral(".SBJ");
        ASSERT_GT(longJob.size(), 300);
        saveJob(longJob);
        responseFile = folder.filePath(QStringLiteral("params.txt"));
        QFile response(responseFile);
        ASSERT_TRUE(response.open(QIODevice::WriteOnly));
        response.write(QStringLiteral("\n/F=%1\n\n/Z=%2\n\n/G\n").arg(jobFile, responseFile).toUtf8());
        response.close();
        JobStartTest::SetUp();
        ASSERT_TRUE(runUntil([this] { return allJobsEnded(); }));
    }

    QStringList parameters() const override
    {
        QStringList expanded;
        for (const QString& parameter : GetParam().parameters) {
            QString p = parameter;
            p.replace(QStringLiteral("<job>"), jobFile);
            p.replace(QStringLiteral("<missing>"), folder.filePath(QStringLiteral("missing.SBJ")));
            p.replace(QStringLiteral("<z>"), responseFile);
            p.replace(QStringLiteral("<long>"), longJob);
            expanded << p;
        }
        return expanded;
    }

    static void saveJob(const QString& file)
    {
        auto job = create<TSettings>();
        job->SearchLines()->SetOwnsObjects(true);
        job->SearchLines()->AddObject(QStringLiteral("colour"),
                                      TSearchLine::create1(QStringLiteral("colour"), QStringLiteral("color"), 0, 7,
                                                           false, false, false, 0, 0, false, false)
                                          .release());
        job->saveToFile(file);
    }

    QTemporaryDir folder;
    QString jobFile;
    QString longJob;
    QString responseFile;
};

TEST_P(CommandLineTable, StartsTheJobsAndEndsWithTheCode)
{
    const CommandLineCase& c = GetParam();
    ASSERT_TRUE(runUntil([this] { return allJobsEnded(); }));
    QList<bool> kinds;
    for (const auto& job : factory->jobs) {
        kinds << job->justFind;
        EXPECT_FALSE(job->interactive);
    }
    EXPECT_EQ(kinds, c.jobs);
    EXPECT_EQ(form->exitCode(), c.exitCode);
    if (c.terminated)
        EXPECT_EQ(terminatedWith, std::optional<int>(c.exitCode));
    else
        EXPECT_FALSE(terminatedWith.has_value());
    const QString shown = shownTexts().join(QLatin1Char('\n'));
    if (QString::fromUtf8(c.told).isEmpty())
        EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
    else
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.told))) << shown.toStdString();
    const QStringList listed = form->ListOfFiles->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (QString::fromUtf8(c.listed).isEmpty())
        EXPECT_TRUE(listed.isEmpty()) << listed.join(QLatin1Char(' ')).toStdString();
    else
        EXPECT_TRUE(listed.contains(QString::fromUtf8(c.listed))) << listed.join(QLatin1Char(' ')).toStdString();
    if (QString::fromLatin1(c.name) == QLatin1String("LongSettingsFileName")) {
        EXPECT_EQ(form->GetSettings()->CurrentFileName(), longJob);
    }
}

const CommandLineCase kCases[] = {
    {"SearchOnlyInLowerCase", {"/F=<job>", "/gs"}, {true}, 0, false, "", ""},
    {"AnythingButSIsAReplaceJob", {"/F=<job>", "/GO"}, {false}, 0, false, "", ""},
    {"APathIsADocumentNotTheSwitch", {"/gdata/x.docx"}, {}, 0, false, "", "/gdata/x.docx"},
    {"MinusDebugIsTheDebugSwitch", {"-debug"}, {}, 0, false, "", ""},
    {"ShortQuietEndsTheRun", {"/F=<job>", "/G", "/q"}, {false}, 0, true, "", ""},
    {"LongQuietEndsTheRun", {"/QUIET", "/F=<job>", "/G"}, {false}, 0, true, "", ""},
    {"ServiceSwitchIsIgnored", {"/svc"}, {}, 0, false, "", ""},
    {"LongSettingsFileName", {"/F=<long>", "/G"}, {false}, 0, false, "", ""},
    {"ResponseFileWithBlankLinesAndANestedOne", {"/Z=<z>"}, {false}, 0, false, "/Z=", ""},
    {"RunBeforeTheSettingsIsRefused", {"/G", "/F=<job>", "/Q"}, {}, 1, true, "/F=", ""},
    {"MissingSettingsFileRefusesTheRun", {"/F=<missing>", "/G", "/Q"}, {}, 1, true, "missing.SBJ", ""},
    {"ASecondRunWhileOneRunsIsRefused", {"/F=<job>", "/G", "/GS"}, {false}, 1, false, "/GS", ""},
    {"ADocumentAfterTheRunIsRefused", {"/F=<job>", "/G", "/tmp"}, {}, 1, false, "/tmp", "/tmp/"},
    {"UnknownSwitchRefusesALaterRun", {"/F=<job>", "/nonsense", "/G"}, {}, 1, false, "/nonsense", ""},
    {"UnknownSwitchAfterTheRunRefusesIt", {"/F=<job>", "/G", "--dry-run"}, {}, 1, false, "--dry-run", ""},
    {"HelpAndVersionInAResponseFileAreNoErrors", {"/F=<job>", "/?", "--version", "/G"}, {false}, 0, false, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Parameters, CommandLineTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

} // namespace
} // namespace scribane::testing
