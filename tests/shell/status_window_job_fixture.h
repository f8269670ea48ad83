#pragma once
// Real jobs into a real status window: Word documents built in a temporary
// folder, the Word stand-in, the main window's job count, and the main thread
// kept running (the job's hand-offs, deferred deletes) until the job thread
// has gone.

#include "tests/shell/status_window_fixture.h"

#include "engine/job/email_thread.h"
#include "engine/job/job_host.h"
#include "foundation/threads/thread_sync.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"
#include "tests/platform/word/docx_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace scribane::testing {

// The main window's part: counts the running jobs.
class JobCount : public IJobHost {
public:
    void increaseThreadCount() override { ++running; }
    void reduceThreadCount() override
    {
        --running;
        ++reduced;
    }
    void jobFinished(IJobControl*) override { finished = true; }

    std::atomic<int> running{0};
    std::atomic<int> reduced{0};
    std::atomic<bool> finished{false};
};

class StatusWindowJobTest : public StatusWindowTest {
protected:
    void SetUp() override
    {
        StatusWindowTest::SetUp();
        static const bool registered = [] {
            RegisterJobModelClasses();
            word::registerWordStandIn();
            return true;
        }();
        (void)registered;
        ASSERT_TRUE(documents.isValid());
        setJobHost(&host);
    }

    void TearDown() override
    {
        setJobHost(nullptr);
        StatusWindowTest::TearDown();
    }

    QString path(const QString& name) const { return documents.filePath(name); }

    // A document whose body is one paragraph of `text`.
    QString makeDocument(const QString& name, const std::string& text)
    {
        const QString file = path(name);
        word::test::DocxBuilder(word::test::para({text})).write(file);
        return file;
    }
    // "doc01.docx" ... in order, each holding `text`.
    QStringList makeDocuments(int count, const std::string& text)
    {
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files << makeDocument(QStringLiteral("doc%1.docx").arg(i, 2, 10, QLatin1Char('0')), text);
        return files;
    }
    // The body text of a document as saved, read through the stand-in.
    static QString bodyText(const QString& file)
    {
        ole::OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        ole::OleObject doc =
            word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file, false, true}).toObject();
        const QString text = doc.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString();
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
        word.call(QStringLiteral("Quit"));
        return text;
    }

    // A replace job over `files` (a list of files) with one line per pair.
    static std::unique_ptr<TSettings> newSettings(const QStringList& files,
                                                  const QList<std::pair<QString, QString>>& lines)
    {
        auto settings = create<TSettings>();
        settings->SearchLines()->SetOwnsObjects(true);
        settings->SetFileMode(2);
        settings->SetListOfFiles(files.join(QLatin1Char('\n')));
        for (const auto& [find, replace] : lines)
            settings->SearchLines()->AddObject(
                QString(), TSearchLine::create1(find, replace, 0, 1, false, false, false, 0, 0, false, false).release());
        return settings;
    }

    // Starts the job into the window, as the main window does.
    QPointer<TEmailThread> startJob(std::unique_ptr<TSettings> settings)
    {
        return TOfficeThread::startJob<TEmailThread>(std::move(settings), window.data(), true);
    }

    // Runs the main thread until the job thread has gone; `step` runs after
    // each round. False when the job did not end within two minutes.
    bool runUntilJobEnds(const QPointer<TEmailThread>& job, const std::function<void()>& step = {})
    {
        QElapsedTimer clock;
        clock.start();
        while (job) {
            ThreadGUISyncHelper()->ProcessPendingCalls();
            QCoreApplication::processEvents();
            handleDeferredDeletes();
            if (step)
                step();
            if (clock.elapsed() > 120000)
                return false;
            QThread::msleep(1);
        }
        // The job's last hand-off may have left deletes behind.
        QCoreApplication::processEvents();
        handleDeferredDeletes();
        return true;
    }

    // Rows in all five lists (top-level and child rows).
    int allRows() const
    {
        int rows = 0;
        for (TResultList which : {TResultList::changed, TResultList::notChanged, TResultList::links,
                                  TResultList::errors, TResultList::infos})
            for (int i = 0; i < window->list(which)->topLevelItemCount(); ++i)
                rows += 1 + window->list(which)->topLevelItem(i)->childCount();
        return rows;
    }
    // Documents processed so far (rows of the changed and not-changed lists).
    int documentRows() const { return window->changed->topLevelItemCount() + window->notChanged->topLevelItemCount(); }

    QTemporaryDir documents;
    JobCount host;
};

} // namespace scribane::testing
