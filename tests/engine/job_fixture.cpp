/*
 * Test scaffolding that runs whole engine jobs from the main thread. SetUp registers the job-model
 * classes and Word automation once per process and installs the recording host; TearDown removes
 * it. The helpers build settings and search lines, and they create and read documents through
 * Word.Application automation in the fixture's temporary folder. runJob starts an email thread,
 * then pumps the GUI sync queue and Qt events until the thread object is deleted, and reports
 * whether the host saw jobFinished.
 */
#include "tests/engine/job_fixture.h"

#include "engine/job/email_thread.h"
#include "foundation/threads/thread_sync.h"
#include "jobmodel/search_line.h"
#include "persistence/object_creation.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

namespace scribane::testing {

using ole::OleObject;

FileState fileState(const QString& fileName)
{
    QFile file(fileName);
    FileState state;
    // If the file cannot be opened, bytes stays empty but modified is still read, so comparisons
    // rely on the timestamp as well as the content.
    if (file.open(QIODevice::ReadOnly))
        state.bytes = file.readAll();
    state.modified = QFileInfo(fileName).lastModified();
    return state;
}

void JobTest::SetUp()
{
    // A function-local static is initialised only once per process, so registration runs for the
    // first test only, even though SetUp runs before every test.
    static const bool registered = [] {
        RegisterJobModelClasses();
        word::registerWordStandIn();
        return true;
    }();
    (void)registered;
    ASSERT_TRUE(dir.isValid());
    // The host is installed before any job starts, so thread-count and finished callbacks reach
    // this fixture's host; TearDown clears it again.
    setJobHost(&host);
}

void JobTest::TearDown()
{
    setJobHost(nullptr);
}

std::unique_ptr<TSettings> JobTest::newSettings(const QStringList& files)
{
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    settings->SetFileMode(2);
    settings->SetListOfFiles(files.join(QLatin1Char('\n')));
    return settings;
}

TSearchLine& JobTest::addLine(TSettings& settings, const QString& find, const QString& replace, int searchType,
                              bool matchCase, bool wholeWord)
{
    auto line = TSearchLine::create1(find, replace, searchType, 1, matchCase, wholeWord, false, 0, 0, false, false);
    // The reference is taken before release(), so it stays valid for as long as the settings'
    // search-line list holds the object.
    TSearchLine& result = *line;
    settings.SearchLines()->AddObject(QString(), line.release());
    return result;
}

QString JobTest::makeDocument(const QString& name, const QStringList& paragraphs)
{
    const QString file = path(name);
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Add")).toObject();
    // Word takes '\r' as the paragraph mark, so {"a", "b"} becomes two paragraphs, and bodyText
    // later returns "a\rb\r".
    doc.getObject(QStringLiteral("Content")).put(QStringLiteral("Text"), paragraphs.join(QLatin1Char('\r')));
    doc.call(QStringLiteral("SaveAs"), {file});
    // The document was just saved by SaveAs, so it is closed with 0 (do not save changes) before
    // Word quits.
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    word.call(QStringLiteral("Quit"));
    return file;
}

QString JobTest::bodyText(const QString& fileName)
{
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    // The positional arguments of Documents.Open are FileName, ConfirmConversions = false and
    // ReadOnly = true, so reading never changes the file.
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {fileName, false, true}).toObject();
    const QString text = doc.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString();
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    word.call(QStringLiteral("Quit"));
    return text;
}

bool JobTest::runJob(std::unique_ptr<TSettings> settings, bool interactive)
{
    // The host outlives a single run, so the flag is reset to keep an earlier job's finish from
    // counting.
    host.finished = false;
    // The QPointer becomes null when the thread object is destroyed, and that is what ends the
    // loop below.
    QPointer<TEmailThread> thread = TOfficeThread::startJob<TEmailThread>(std::move(settings), &window, interactive);
    QElapsedTimer clock;
    clock.start();
    while (thread) {
        // Calls the job thread has queued for the GUI thread run here; without this step a job
        // waiting on them would never finish.
        ThreadGUISyncHelper()->ProcessPendingCalls();
        QCoreApplication::processEvents();
        // processEvents alone does not carry out deleteLater requests outside an event loop, so
        // they are sent explicitly. Without this, the thread object would never go away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // 120000 ms is two minutes. A time-out returns false and leaves the thread running.
        if (clock.elapsed() > 120000)
            return false;
        QThread::msleep(1);
    }
    // True only if jobFinished was called during this run.
    return host.finished;
}

} // namespace scribane::testing
