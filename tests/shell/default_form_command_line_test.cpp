// The main window's command line: which parameters are switches, the base's
// switches, response files and the pre-scan.
#include "tests/shell/default_form_fixture.h"
#include "tests/foundation/log_capture.h"

#include <QAction>
#include <QFile>

namespace scribane::testing {
namespace {

// Both functions are run over the same table. Leading "-" and "--" become "/" for switches, and
// anything that is not a switch comes back unchanged.
TEST(CommandLineSwitch, SwitchesPathsAndTheirNormalForm)
{
    QTemporaryDir dir;
    // The temporary QFile is closed when it is destroyed at the end of the next statement, leaving
    // an empty real file. This covers an existing path that starts with "/".
    const QString existing = dir.path() + QStringLiteral("/x");
    QFile(existing).open(QIODevice::WriteOnly);
    struct Case {
        QString parameter;
        bool isSwitch;
        QString normalized;
    };
    const Case cases[] = {
        {"/G", true, "/G"},
        {"/F=/home/u/jobs.sbj", true, "/F=/home/u/jobs.sbj"},
        {"-debug", true, "/debug"},
        {"--F=x.sbj", true, "/F=x.sbj"},
        {"--loglevel=llDebug", true, "/loglevel=llDebug"},
        {"/home/u/a.docx", false, "/home/u/a.docx"},
        {"/gdata/x.docx", false, "/gdata/x.docx"},
        {"-gdata/x.docx", false, "-gdata/x.docx"},
        {existing, false, existing},
        {"a.docx", false, "a.docx"},
        {"-", false, "-"},
        {"--", false, "--"},
        {"/", false, "/"},
    };
    // Lone "-", "--" and "/" have nothing after the prefix, and the table expects none of them to
    // be a switch.
    for (const Case& c : cases) {
        EXPECT_EQ(IsCommandLineSwitch(c.parameter), c.isSwitch) << c.parameter.toStdString();
        EXPECT_EQ(NormalizedSwitch(c.parameter), c.normalized) << c.parameter.toStdString();
    }
}

using DefaultFormCommandLine = DefaultFormTest;

// Each row starts a fresh window and checks what the base did with its parameters before any job
// could run.
TEST_F(DefaultFormCommandLine, BaseSwitchTable)
{
    struct Case {
        QStringList parameters;
        bool exitOnCompletion;
        std::vector<QString> warnings;
        bool logLevelItem;
        bool terminated;
    };
    // Every expected warning is this prefix followed by the parameter in the form it was given.
    const QString invalid = QStringLiteral("Invalid command line parameter ");
    // In the "/Foo" row only "/Foo" warns; "/MAXIMIZED", "/HIDDEN" and "/LOGLEVEL=llInfo" are
    // accepted silently. In the last row the run is expected to end, yet the warning for "/Foo"
    // still appears.
    const Case cases[] = {
        {{"/q"}, true, {}, false, false},
        {{"/QUIET"}, true, {}, false, false},
        {{"-q"}, true, {}, false, false},
        {{"/svc"}, false, {}, false, false},
        {{"/Foo", "/MAXIMIZED", "/HIDDEN", "/LOGLEVEL=llInfo"}, false, {invalid + "/Foo"}, false, false},
        {{"--Bar"}, false, {invalid + "--Bar"}, false, false},
        {{"-debug"}, false, {}, true, false},
        {{"/DEBUG"}, false, {}, true, false},
        {{"--Debug"}, false, {}, true, false},
        // "/DEBUG" is a prefix for the base; the menu item wants the switch itself.
        {{"/debugger"}, false, {}, false, false},
        {{"/home/u/a.docx", "b.docx"}, false, {}, false, false},
        {{"/UNINSTALLX", "/Foo"}, false, {invalid + "/Foo"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters.join(' ').toStdString());
        // A new message script per row, so each row counts only its own boxes.
        ScopedMessageScript boxes;
        SetRegistration(nullptr);
        TTestMainWindow& form = start(c.parameters);
        EXPECT_EQ(form.exitOnCompletion, c.exitOnCompletion);
        std::vector<QString> warnings;
        for (const MessageRequest& request : boxes->shown())
            warnings.push_back(request.text);
        EXPECT_EQ(warnings, c.warnings);
        // The log-level menu item is visible only for the debug switch in any of its spellings.
        EXPECT_EQ(form.Setapplicaitonloglevel1->isVisible(), c.logLevelItem);
        EXPECT_EQ(form.terminatedWith.has_value(), c.terminated);
        // A completed start-up leaves tag 0; the tests where start-up stops expect -1 instead.
        EXPECT_EQ(form.windowTag(), 0);
    }
}

// Outside service mode, so a warning would show as a box.
TEST_F(DefaultFormCommandLine, IgnoredSwitchesGiveNoWarning)
{
    TTestMainWindow& form = start();
    // Each parameter is passed through NormalizedSwitch first, so "-SVC" arrives as "/SVC",
    // matching what the window receives during a start.
    for (const char* parameter : {"/svc", "-SVC", "/HIDDEN", "/MINIMIZED", "/Debug", "/LOGLEVEL=llInfo", "/Quiet"})
        form.eachCommandLineParam(NormalizedSwitch(QLatin1String(parameter)));
    EXPECT_TRUE(messages->shown().empty());
    // A switch the program does not know is an error, not a warning.
    form.eachCommandLineParam(QStringLiteral("/svn"));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(messages->shown()[0].text, QStringLiteral("Invalid command line parameter /svn"));
}

TEST_F(DefaultFormCommandLine, DerivedWindowsSeeSlashForms)
{
    // The derived window records the slash form of each switch in order. The document path reaches
    // it unchanged.
    TTestMainWindow& form = start({"-G", "--F=a.sbj", "/home/u/a.docx", "/svc"});
    EXPECT_EQ(form.seen, QStringList({"/G", "/F=a.sbj", "/home/u/a.docx", "/svc"}));
}

TEST_F(DefaultFormCommandLine, FileSwitchTakesTheWholePathUpToTheSystemsLimit)
{
    // The name is 200 + 1 + 200 = 401 characters and must be opened whole. The lowercase "/f=" is
    // accepted.
    const QString name = QString(200, QLatin1Char('d')) + QStringLiteral("/") + QString(200, QLatin1Char('n'));
    const QString tooLong = QString(5000, QLatin1Char('x'));
    // The 5000-character name is dropped without being opened, and the "/F=short.sbj" after it
    // still opens.
    TTestMainWindow& form = start({"/f=" + name, "/F=" + tooLong, "/F=short.sbj"});
    EXPECT_EQ(form.opened, QStringList({name, "short.sbj"}));
}

TEST_F(DefaultFormCommandLine, ResponseFileLinesInOrder)
{
    QTemporaryDir dir;
    const QString response = dir.path() + QStringLiteral("/params.txt");
    QFile file(response);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file mixes CRLF and LF line ends and has blank lines. Its last line has no newline at
    // all and must still be read.
    file.write("/F=one.sbj\r\n\r\n-q\n/Z=nested.txt\n\nplain.docx\n/F=two.sbj");
    file.close();

    // The response file's lines are expected in place of the "-z=" parameter, between the first
    // and the last switch.
    TTestMainWindow& form = start({"/F=first.sbj", "-z=" + response, "/F=last.sbj"});
    EXPECT_EQ(form.seen,
              QStringList({"/F=first.sbj", "/F=one.sbj", "/q", "/Z=nested.txt", "plain.docx", "/F=two.sbj", "/F=last.sbj"}));
    // Only the "/F=" values are opened, in command-line order.
    EXPECT_EQ(form.opened, QStringList({"first.sbj", "one.sbj", "two.sbj", "last.sbj"}));
    // The nested response file is an unknown switch; "-q" in a file does
    // not count for the pre-scan.
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("Invalid command line parameter /Z=nested.txt")});
    // The "-q" read from the file does not set exit-on-completion.
    EXPECT_FALSE(form.exitOnCompletion);
    EXPECT_EQ(form.windowTag(), 0);
}

TEST_F(DefaultFormCommandLine, UnreadableResponseFileStopsTheRest)
{
    const QString missing = documents.path() + QStringLiteral("/missing.txt");
    // Nothing after the unreadable response file runs. "/after.sbj" is not opened and "/Foo"
    // raises no warning, leaving only the one message that names the missing path.
    TTestMainWindow& form = start({"/F=before.sbj", "/Z=" + missing, "/F=after.sbj", "/Foo"});
    EXPECT_EQ(form.opened, QStringList({"before.sbj"}));
    const std::vector<QString> shown = texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(missing)) << shown[0].toStdString();
    // The start-up did not complete.
    EXPECT_EQ(form.windowTag(), -1);
    EXPECT_FALSE(form.suppressed);
}

TEST_F(DefaultFormCommandLine, UnattendedRunWithAFailedCommandLineEndsWithOne)
{
    const QString missing = documents.path() + QStringLiteral("/missing.txt");
    // With "/Q" and "/svc", a failed command line is expected to end the run with code 1.
    EXPECT_EQ(start({"/Q", "/svc", "/Z=" + missing}).terminatedWith, 1);
    // With a display the user reads the error and may still run a job.
    window.reset();
    SetRegistration(nullptr);
    // terminatedWith is an optional, so EXPECT_FALSE checks that no exit happened.
    EXPECT_FALSE(start({"/Q", "/Z=" + missing}).terminatedWith);
}

TEST_F(DefaultFormCommandLine, UninstallOpensThePageAndEndsBeforeSettings)
{
    // "/uninstall" is expected to end the run with 0 before any settings exist. The later
    // "/F=never.sbj" is never seen.
    TTestMainWindow& form = start({"/q", "/uninstall", "/F=never.sbj"});
    ASSERT_EQ(spawned.size(), 1);
    // spawned records what was launched; the test expects the launch to mark the command line as
    // its source.
    EXPECT_TRUE(spawned[0].contains(QStringLiteral("source=commandline"))) << spawned[0].toStdString();
    EXPECT_EQ(form.terminatedWith, 0);
    EXPECT_EQ(form.GetSettings(), nullptr);
    // No deferred start-up: nothing of the command line ran.
    EXPECT_TRUE(form.seen.isEmpty());
    EXPECT_EQ(form.windowTag(), -1);
}

TEST_F(DefaultFormCommandLine, UninstallPageFailureStillEnds)
{
    // The opener throws. The test expects the run to end with 0 anyway and to show no message.
    SetShellOpener([](const QString&) -> bool { throw Exception(QStringLiteral("no browser")); });
    TTestMainWindow& form = start({"/UNINSTALL"});
    EXPECT_EQ(form.terminatedWith, 0);
    EXPECT_TRUE(texts().empty());
}

TEST_F(DefaultFormCommandLine, MinimizedAndMaximized)
{
    // windowState is a set of flags, so each state is tested with & rather than compared.
    EXPECT_TRUE(start({"/MINIMIZED"}).windowState() & Qt::WindowMinimized);
    window.reset();
    SetRegistration(nullptr);
    EXPECT_TRUE(start({"/maximized"}).windowState() & Qt::WindowMaximized);
}

TEST_F(DefaultFormCommandLine, MultipleCopiesWarning)
{
    // An empty command line with anotherCopy set before DoCreate. processEvents lets queued work
    // run before the checks.
    env->setParameters({});
    window = std::make_unique<TTestMainWindow>();
    window->anotherCopy = true;
    window->DoCreate();
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral(
                           "Scribane is already running. To prevent conflicts, only run one copy at a time.")});
    // After the warning, the status line still shows the welcome text.
    EXPECT_EQ(window->statusText(), QStringLiteral("Welcome to Scribane!"));
}

// A run nobody watches is not held up by the warning: it goes to the log, and
// the command line runs on.
TEST_F(DefaultFormCommandLine, MultipleCopiesWarningInAnUnattendedRunGoesToTheLog)
{
    const QString warning =
        QStringLiteral("Scribane is already running. To prevent conflicts, only run one copy at a time.");
    // One command line starts a run with a switch; the other gives a document and then a
    // search-only run.
    for (const QStringList& parameters : {QStringList{"/G"}, QStringList{"a.docx", "-gs"}}) {
        SCOPED_TRACE(parameters.join(' ').toStdString());
        ScopedMessageScript boxes;
        const LogCapture log;
        SetRegistration(nullptr);
        env->setParameters(parameters);
        window = std::make_unique<TTestMainWindow>();
        window->anotherCopy = true;
        window->DoCreate();
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes->shown().empty());
        EXPECT_TRUE(log.entries().contains(QStringLiteral("Warn ") + warning)) << log.entries().join('\n').toStdString();
        // seen having one entry per parameter shows that every parameter reached the window after
        // the warning.
        EXPECT_EQ(window->seen.size(), parameters.size()) << "the command line ran on";
        window.reset();
    }
}

} // namespace
} // namespace scribane::testing
