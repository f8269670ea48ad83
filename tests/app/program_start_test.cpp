// The program itself, started without a display: switches that end it at
// once let it end by itself, with exit code 0 and nothing waiting for a click.
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// finished stays false and exitCode stays -1 when the program never started. exitCode is also -1
// when the run did not end normally.
struct TProgramRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

TProgramRun runProgram(const QStringList& arguments, const QString& workFolder = QString())
{
    // Each run gets a fresh home, so settings written by earlier runs or kept by the user cannot
    // change what the program does. The subfolders exist because the variables below point into
    // them.
    QTemporaryDir home;
    const QString root = home.path() + QLatin1Char('/');
    for (const char* sub : {"data", "config", "tmp", "Documents", "runtime", "empty"})
        QDir().mkpath(root + QLatin1String(sub));
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // With these three removed the program sees no display, and nothing in the inherited
    // environment picks a platform plugin for it.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        variables.remove(QLatin1String(name));
    variables.insert(QStringLiteral("HOME"), root);
    variables.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("data"));
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("config"));
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("runtime"));
    variables.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("tmp"));
    // No desktop programs to open pages with.
    variables.insert(QStringLiteral("XDG_DATA_DIRS"), root + QStringLiteral("empty"));
    variables.insert(QStringLiteral("XDG_CONFIG_DIRS"), root + QStringLiteral("empty"));
    // BROWSER names the true command, so any attempt to open a page ends at once and successfully.
    variables.insert(QStringLiteral("BROWSER"), QStringLiteral("true"));
    // The XDG runtime folder must be private to its owner (mode 0700).
    QFile::setPermissions(root + QStringLiteral("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess process;
    process.setProcessEnvironment(variables);
    // Standard output and error are merged, because the tests compare the program's whole output
    // against one line.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workFolder.isEmpty())
        process.setWorkingDirectory(workFolder);
    process.start(QStringLiteral(SCRIBANE_PROGRAM), arguments);
    TProgramRun run;
    // The program gets 10 s to start and 60 s to end. A run that is still going after that is
    // killed and reported with finished false.
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A killed or crashed run has no usable exit code and is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

TEST(ProgramStart, EndingSwitchesEndTheProgramWithoutADisplay)
{
    for (const QStringList& arguments : {QStringList{"/UNINSTALL"}, QStringList{"--uninstallx"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const TProgramRun run = runProgram(arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
}

TEST(ProgramStart, UnattendedRunWithAnUnreadableResponseFileEndsWithOne)
{
    // With /G the start goes on to read the response file, and the unreadable file ends it with
    // code 1.
    const TProgramRun run = runProgram({"/Q", "/Z=/nonexistent/parameters.txt", "/G"});
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
}

// Without a display nobody sees the window: a start that would wait for one
// ends at once with one line saying what a job needs there.
TEST(ProgramStart, WithoutADisplayAndWithoutARunSwitchNothingWaits)
{
    QTemporaryDir work;
    // The folder and the job file have non-ASCII names, so the paths must pass through the command
    // line intact. The job file is created empty.
    const QString folder = work.path() + QStringLiteral("/Доклады и письма");
    QDir().mkpath(folder);
    const QString job = work.path() + QStringLiteral("/задание.sbj");
    QFile(job).open(QIODevice::WriteOnly);
    const QString parameters = work.path() + QStringLiteral("/parameters.txt");
    {
        QFile file(parameters);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("/F=" + job + "\r\n/Q\r\n").toUtf8());
    }
    // None of these starts has /G or /GS, and each must end with the same single line. This
    // includes a response file holding a job, and an unreadable response file, which here fails on
    // the display check before the file is read.
    const QList<QStringList> starts{
        {}, {"/F=" + job}, {"/Q"}, {folder}, {"/svc", "/F=" + job}, {"/Z=" + parameters}, {"/Z=/nonexistent/parameters.txt"}};
    for (const QStringList& arguments : starts) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const TProgramRun run = runProgram(arguments, work.path());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output,
                  "scribane: without a display a job needs /G or /GS to run unattended: nothing ran "
                  "(scribane --help lists the switches)\n");
    }
}

TEST(ProgramStart, HelpSaysWhatAJobNeedsWithoutADisplay)
{
    const TProgramRun run = runProgram({"--help"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("Without a display (no DISPLAY or WAYLAND_DISPLAY) a job needs /G or /GS"));
    EXPECT_TRUE(run.output.contains("Without /G or /GS it ends at once with exit code 1."));
}

// A log level that does not exist stops the start, naming the switch as it
// was typed.
TEST(ProgramStart, AnUnknownLogLevelIsNamedAsTyped)
{
    // For "/LOGLEVEL=Loud" indexOf('=') is 9, so the named value is "Loud". For "-LogLevel=" the
    // value is empty, and it must still be rejected.
    for (const QString& typed : {QStringLiteral("/LOGLEVEL=Loud"), QStringLiteral("--loglevel=Loud"),
                                 QStringLiteral("-LogLevel=")}) {
        SCOPED_TRACE(typed.toStdString());
        // /G is passed so that the display check does not end the start before the log level is
        // read.
        const TProgramRun run = runProgram({typed, QStringLiteral("/G")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, QStringLiteral("scribane: %1: \"%2\" is no log level (None, Error, Warn, Info, Debug, "
                                             "FullDebug, All)\n")
                                  .arg(typed, typed.mid(typed.indexOf(QLatin1Char('=')) + 1)));
    }
}

// Every switch "--help" prints (the first column of its switch lines,
// "/F=<file>" as "/F=") is on the help's command-line page.
TEST(ProgramStart, EverySwitchTheHelpPrintsIsOnTheCommandLinePage)
{
    const TProgramRun run = runProgram({"--help"});
    ASSERT_TRUE(run.finished);
    QFile page(QStringLiteral(SCRIBANE_SHARE_DIR "/Help/command-line.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // The pattern matches help lines that begin with two spaces and a switch starting with "-" or
    // "/", optionally followed by further ", "-separated spellings. Each spelling ends at a blank
    // or a comma, so the description after it is not captured.
    const QRegularExpression switchLine(QStringLiteral("^  ([-/][^\\s,]+(?:, [-/][^\\s,]+)*)"));
    QStringList switches;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = switchLine.match(line);
        if (!match.hasMatch())
            continue;
        for (QString name : match.captured(1).split(QStringLiteral(", "))) {
            name.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            switches << name;
        }
    }
    // At least 18 switches must be found. Otherwise a pattern that matched nothing would let the
    // loop below pass without checking anything.
    EXPECT_GE(switches.size(), 18) << run.output.toStdString();
    // Each name is HTML-escaped and must appear inside a code element of the page, in any letter
    // case.
    for (const QString& name : switches)
        EXPECT_TRUE(html.contains(QStringLiteral("<code>") + name.toHtmlEscaped() + QStringLiteral("</code>"),
                                  Qt::CaseInsensitive))
            << name.toStdString();
}

} // namespace
} // namespace scribane::testing
