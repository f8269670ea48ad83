// The program run unattended at debug level with every kind of password a
// job can carry: the two document passwords enciphered in the settings
// file, a SharePoint password inside the addresses of the list of files,
// the start folder and the list file (a WebDAV library on loopback, when
// apache2 is installed), one in ~/.netrc and one enciphered in the
// SharePointPassword element an earlier version wrote. Five runs: documents
// processed, a list file named by an address, a start folder where no file
// matches, a library document named on the command line by an address with
// the user alone (the password from ~/.netrc), and a job file of an earlier
// version. Afterwards
// no file the program wrote (log, reports, default settings, restart file,
// temporary files) and no command line or environment of a process it
// started holds any of the passwords, enciphered or not; only settings
// files may hold the enciphered document passwords, and none the SharePoint
// password.
#include "jobmodel/settings_cipher.h"
#include "platform/word/package/package.h"
#include "tests/app/unattended_environment.h"
#include "tests/support/apache_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString kProgram = QStringLiteral(SCRIBANE_PROGRAM);
const QString kShare = QStringLiteral(SCRIBANE_SHARE_DIR);

const QString OpenPassword = QStringLiteral("Open-Sesame-Zebra-417");
const QString UnprotectPassword = QStringLiteral("Unprotect-Otter-518");
const QString SharePointPassword = QStringLiteral("Share-Heron-629");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// The parent of every process, read from /proc.
QMap<qint64, qint64> parentsOfAll()
{
    QMap<qint64, qint64> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid ...": the name may hold blanks and ")".
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields.at(1).toLongLong());
    }
    return parents;
}

// The command line and environment (NUL-separated, as /proc gives them) of
// every process below `root`, added to `seen` by process id.
void collectDescendants(qint64 root, QMap<qint64, QByteArray>& seen)
{
    const QMap<qint64, qint64> parents = parentsOfAll();
    QList<qint64> below{root};
    for (qsizetype i = 0; i < below.size(); ++i)
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == below.at(i) && !below.contains(it.key()))
                below << it.key();
    for (qsizetype i = 1; i < below.size(); ++i) {
        const QByteArray cmdline = readAll(QStringLiteral("/proc/%1/cmdline").arg(below.at(i)));
        const QByteArray environ = readAll(QStringLiteral("/proc/%1/environ").arg(below.at(i)));
        if (!cmdline.isEmpty())
            seen[below.at(i)] = cmdline + "\n" + environ;
    }
}

class SecretsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << kProgram.toStdString();
        base = root.filePath(QStringLiteral("Aufträge 文書 run"));
        home = base + QStringLiteral("/home");
        docs = base + QStringLiteral("/Dokumente ä");
        for (const QString& folder : {home + "/.config", home + "/.local/share", home + "/.cache", home + "/Documents",
                                      base + "/tmp", docs})
            ASSERT_TRUE(QDir().mkpath(folder));
        sample = readAll(kShare + QStringLiteral("/Samples/Garden club newsletter.docx"));
        ASSERT_FALSE(sample.isEmpty());
        ASSERT_TRUE(writeAll(docs + QStringLiteral("/Garden club ä.docx"), sample));

        // The library's address carries the password; without apache2 it
        // names a loopback port where nothing answers.
        const QString withPassword = QStringLiteral("davuser:") + SharePointPassword + QLatin1Char('@');
        if (scribane::test::ApacheAvailable()) {
            scribane::test::ApacheOptions options;
            options.password = SharePointPassword;
            server = std::make_unique<scribane::test::ApacheServer>(options);
            ASSERT_TRUE(server->start()) << server->failure().toStdString();
            ASSERT_TRUE(server->writeFile(QStringLiteral("dav/lib/Remote notes.docx"), sample));
            ASSERT_TRUE(server->writeFile(QStringLiteral("dav/empty/notes.txt"), "no document here"));
            library = server->httpUrl(QStringLiteral("/dav/")).replace(QStringLiteral("http://"),
                                                                      QStringLiteral("http://") + withPassword);
        } else {
            library = QStringLiteral("http://") + withPassword + QStringLiteral("127.0.0.1:%1/dav/")
                                                                     .arg(scribane::test::FreeLoopbackPort());
        }
        // The password of runs whose address names the user alone.
        const QString netrc = home + QStringLiteral("/.netrc");
        const QByteArray netrcText = "machine 127.0.0.1\n    login davuser\n    password " +
                                     SharePointPassword.toUtf8() + "\n";
        ASSERT_TRUE(writeAll(netrc, netrcText));
        ASSERT_TRUE(QFile::setPermissions(netrc, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        inputs.insert(netrc, netrcText);
    }

    // A job file made from the installed demo job: debug level, both
    // document passwords enciphered, the given file mode and places.
    QString writeJob(const QString& name, int fileMode, const QString& startFolder, const QString& listFile,
                     const QString& listOfFiles, const QString& legacyPassword = QString())
    {
        QString job = QString::fromUtf8(readAll(kShare + QStringLiteral("/demo.SBJ")));
        const auto set = [&job](const QString& element, const QString& value) {
            const QString empty = QLatin1Char('<') + element + QStringLiteral("/>");
            const qsizetype start = job.indexOf(QLatin1Char('<') + element + QLatin1Char('>'));
            if (job.contains(empty)) {
                job.replace(empty, QLatin1Char('<') + element + QLatin1Char('>') + value + QStringLiteral("</") +
                                       element + QLatin1Char('>'));
            } else if (start >= 0) {
                const qsizetype end = job.indexOf(QStringLiteral("</") + element + QLatin1Char('>'), start);
                const qsizetype from = start + element.size() + 2;
                job.replace(from, end - from, value);
            }
        };
        set(QStringLiteral("LogLevel"), QStringLiteral("llDebug"));
        set(QStringLiteral("PasswordEncrypted"), QStringLiteral("True"));
        set(QStringLiteral("Password"), scribane::EncipherSettingsPassword(OpenPassword));
        set(QStringLiteral("UnprotectPassword"), scribane::EncipherSettingsPassword(UnprotectPassword));
        set(QStringLiteral("StartFolder"), startFolder);
        set(QStringLiteral("FileType"), QStringLiteral("*.docx"));
        set(QStringLiteral("ListFileName"), listFile);
        set(QStringLiteral("ListOfFiles"), listOfFiles);
        set(QStringLiteral("FileMode"), QString::number(fileMode));
        set(QStringLiteral("RestartFileName"), QString());
        if (!legacyPassword.isEmpty())
            job.replace(QStringLiteral("</settings>"), QStringLiteral("<SharePointPassword>") + legacyPassword +
                                                           QStringLiteral("</SharePointPassword></settings>"));
        const QString file = base + QLatin1Char('/') + name;
        inputs.insert(file, job.toUtf8());
        EXPECT_TRUE(writeAll(file, job.toUtf8()));
        return file;
    }

    // Runs the program unattended on `job` with a report; its exit code, or
    // -1 when it did not end by itself within two minutes. Meanwhile every
    // process it starts is looked at.
    int run(const QString& job, const QString& report, const QStringList& documents = {})
    {
        QProcessEnvironment environment = scribane::testing::UnattendedEnvironment(home);
        environment.insert(QStringLiteral("TMPDIR"), base + QStringLiteral("/tmp"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(base);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(kProgram, QStringList{QStringLiteral("/F=") + job, QStringLiteral("/REPORT=") + report} +
                                    documents + QStringList{QStringLiteral("/G"), QStringLiteral("/Q")});
        if (!program.waitForStarted(10000))
            return -1;
        QDeadlineTimer deadline(120000);
        while (!program.waitForFinished(10)) {
            if (program.state() == QProcess::NotRunning)
                break;
            collectDescendants(program.processId(), children);
            if (deadline.hasExpired()) {
                program.kill();
                program.waitForFinished();
                output += program.readAll();
                return -1;
            }
        }
        output += program.readAll();
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    // Every file below the test's folder that the program wrote: all but
    // the job files as the test wrote them.
    QStringList writtenFiles() const
    {
        QStringList files;
        QDirIterator it(base, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!inputs.contains(file) || readAll(file) != inputs.value(file))
                files << file;
        }
        return files;
    }

    QTemporaryDir root;
    QString base;
    QString home;
    QString docs;
    QByteArray sample;
    std::unique_ptr<scribane::test::ApacheServer> server;
    QString library;
    QMap<QString, QByteArray> inputs;
    QMap<qint64, QByteArray> children;
    QByteArray output;
};

TEST_F(SecretsRun, NoPasswordInAnyFileWrittenOrAnyChildProcess)
{
    // Documents processed: a local folder and the library.
    const QString reportA = base + QStringLiteral("/report A.xml");
    const QString jobA = writeJob(QStringLiteral("Auftrag A.SBJ"), 2, library + QStringLiteral("lib/"),
                                  library + QStringLiteral("lists/files.txt"),
                                  docs + QStringLiteral("/*.docx\r\n") + library + QStringLiteral("lib/*.docx"));
    const int codeA = run(jobA, reportA);
    EXPECT_GE(codeA, 0) << output.toStdString();
    // A list file named by an address.
    const QString reportB = base + QStringLiteral("/report B.xml");
    const QString jobB = writeJob(QStringLiteral("Auftrag B.SBJ"), 1, QString(), library + QStringLiteral("lists/files.txt"),
                                  QString());
    EXPECT_GE(run(jobB, reportB), 0) << output.toStdString();
    // A start folder in the library where no document matches.
    const QString reportC = base + QStringLiteral("/report C.xml");
    const QString jobC = writeJob(QStringLiteral("Auftrag C.SBJ"), 0, library + QStringLiteral("empty/"), QString(),
                                  QString());
    EXPECT_GE(run(jobC, reportC), 0) << output.toStdString();
    // A library document named on the command line by an address with the
    // user alone, as a browser copies it: its password comes from ~/.netrc.
    const QString userOnly = QString(library).remove(QLatin1Char(':') + SharePointPassword);
    ASSERT_FALSE(userOnly.contains(SharePointPassword));
    const QString reportD = base + QStringLiteral("/report D.xml");
    const QString jobD = writeJob(QStringLiteral("Auftrag D.SBJ"), 2, QString(), QString(), QString());
    const int codeD = run(jobD, reportD, {userOnly + QStringLiteral("lib/Remote%20notes.docx")});
    // A job file of an earlier version, holding the password enciphered.
    const QString reportE = base + QStringLiteral("/report E.xml");
    const QString jobE = writeJob(QStringLiteral("Auftrag E.SBJ"), 2, QString(), QString(),
                                  userOnly + QStringLiteral("lib/*.docx"),
                                  scribane::EncipherSettingsPassword(SharePointPassword));
    EXPECT_GE(run(jobE, reportE), 0) << output.toStdString();

    // The runs did what is searched afterwards.
    const QByteArray localBody =
        scribane::word::Package::open(docs + QStringLiteral("/Garden club ä.docx"))->partBytes("word/document.xml");
    EXPECT_TRUE(localBody.contains("color")) << "the local document was processed";
    const QString textC = QString::fromUtf8(readAll(reportC));
    EXPECT_TRUE(textC.contains(QStringLiteral("No files matched your search path of http://davuser:***@")))
        << textC.toStdString();
    const QString textB = QString::fromUtf8(readAll(reportB));
    EXPECT_TRUE(textB.contains(QStringLiteral("No files matched the contents of your list file http://davuser:***@")))
        << textB.toStdString();
    bool hostSeen = false;
    for (const QByteArray& process : std::as_const(children))
        hostSeen = hostSeen || process.contains("scribane-word-host");
    EXPECT_TRUE(hostSeen) << "the job's Word ran in a host process";

    const QString data = home + QStringLiteral("/.local/share/Quorvel/Scribane/");
    const QStringList logs = QDir(data + QStringLiteral("logs")).entryList({QStringLiteral("*.log")}, QDir::Files);
    ASSERT_FALSE(logs.isEmpty()) << output.toStdString();
    const QString log = QString::fromUtf8(readAll(data + QStringLiteral("logs/") + logs.front()));
    EXPECT_TRUE(log.contains(QStringLiteral("  Password = ***"))) << "the job's values were logged at debug level";
    if (server) {
        EXPECT_EQ(codeD, 0) << output.toStdString();
        const QString textD = QString::fromUtf8(readAll(reportD));
        // Named as a browser shows it, however the address was written.
        EXPECT_TRUE(textD.contains(QStringLiteral("/lib/Remote notes.docx\""))) << textD.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("The password of davuser on 127.0.0.1 is taken from ") + home +
                                 QStringLiteral("/.netrc")))
            << "the password came from ~/.netrc";
        EXPECT_TRUE(log.contains(QStringLiteral("holds a SharePoint password (SharePointPassword)")))
            << "the log says to move the earlier file's password";
    }
    EXPECT_EQ(modeOf(data + QStringLiteral("logs/") + logs.front()), 0600);

    // Closing the window wrote the default settings file.
    const QStringList written = writtenFiles();
    const QString defaultsFound = [&] {
        for (const QString& file : written)
            if (QFileInfo(file).fileName().compare(QStringLiteral("settings.SBJ"), Qt::CaseInsensitive) == 0)
                return file;
        return QString();
    }();
    ASSERT_FALSE(defaultsFound.isEmpty()) << written.join('\n').toStdString();
    EXPECT_EQ(modeOf(defaultsFound), 0600);

    const QList<QByteArray> plain{OpenPassword.toUtf8(), UnprotectPassword.toUtf8(), SharePointPassword.toUtf8()};
    const QList<QByteArray> enciphered{scribane::EncipherSettingsPassword(OpenPassword).toUtf8(),
                                       scribane::EncipherSettingsPassword(UnprotectPassword).toUtf8()};
    const QByteArray sharePointEnciphered = scribane::EncipherSettingsPassword(SharePointPassword).toUtf8();
    for (const QString& file : written) {
        const QByteArray bytes = readAll(file);
        for (const QByteArray& secret : plain + QList<QByteArray>{sharePointEnciphered})
            EXPECT_FALSE(bytes.contains(secret)) << file.toStdString() << " holds " << secret.toStdString();
        if (file.endsWith(QStringLiteral(".SBJ"), Qt::CaseInsensitive))
            continue;
        for (const QByteArray& secret : enciphered)
            EXPECT_FALSE(bytes.contains(secret)) << file.toStdString() << " holds " << secret.toStdString();
    }
    for (auto it = children.cbegin(); it != children.cend(); ++it)
        for (const QByteArray& secret : plain + enciphered + QList<QByteArray>{sharePointEnciphered})
            EXPECT_FALSE(it.value().contains(secret)) << "process " << it.key() << " holds " << secret.toStdString();
    EXPECT_FALSE(output.contains(SharePointPassword.toUtf8())) << output.toStdString();
}

} // namespace
