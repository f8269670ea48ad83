#pragma once
// A file scan over files in a temporary folder: a job's settings, a recording
// scan reporter, helpers to make files and folders, and a run of the scan to
// its end with every name taken the way the job thread takes them.

#include "engine/scan/document_queue.h"
#include "engine/scan/file_scan_thread.h"
#include "engine/job/next_document.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace scribane::testing {

// Records the scan's rows and status texts (from any thread).
class RecordingScanReporter : public IScanReporter {
public:
    void addScanError(const QString& text, const QString& subject) override
    {
        record(FErrors, text);
        record(FSubjects, subject);
    }
    void addScanInfo(const QString& text, const QString& subject) override
    {
        record(FInfos, text);
        (void)subject;
    }
    void setStatus(const QString& text) override { record(FStatuses, text); }
    int documentsProcessed() const override { return 3; }

    void clear()
    {
        std::lock_guard<std::mutex> hold(FLock);
        FErrors.clear();
        FSubjects.clear();
        FInfos.clear();
        FStatuses.clear();
    }

    QStringList errors() const { return copy(FErrors); }
    // What each error row is about, in the order of errors().
    QStringList errorSubjects() const { return copy(FSubjects); }
    QStringList infos() const { return copy(FInfos); }
    QStringList statuses() const { return copy(FStatuses); }

private:
    void record(QStringList& list, const QString& text)
    {
        std::lock_guard<std::mutex> hold(FLock);
        list << text;
    }
    QStringList copy(const QStringList& list) const
    {
        std::lock_guard<std::mutex> hold(FLock);
        return list;
    }
    mutable std::mutex FLock;
    QStringList FErrors;
    QStringList FSubjects;
    QStringList FInfos;
    QStringList FStatuses;
};

class FileScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        root = FFolder.path() + QLatin1Char('/');
        settings = create<TSettings>();
        settings->SetStartFolder(root);
        settings->SetFileType(QStringLiteral("*.docx"));
        settings->SetSearch_Subdir(true);
    }

    // Creates the file (and its folders) below the temporary folder.
    QString makeFile(const QString& relative, const QByteArray& content = "x")
    {
        const QString path = root + relative;
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        file.write(content);
        return path;
    }
    QString makeFolder(const QString& relative)
    {
        QDir().mkpath(root + relative);
        return root + relative;
    }

    void useList(const QStringList& entries)
    {
        settings->SetFileMode(2);
        settings->SetListOfFiles(entries.join(QLatin1Char('\n')));
    }

    // Runs the scan to its end and returns the names in the order the job
    // thread takes them.
    // Runs the scan to its end; the names taken from the queue, in the
    // order the job takes them. `met`, when given, receives the names in
    // the order the scan met them.
    QStringList runScan(QStringList* met = nullptr)
    {
        TDocumentQueue queue;
        TGetFilesThread scan(reporter, *settings, queue);
        std::mutex metLock;
        if (met)
            scan.setNameObserver([met, &metLock](const QString& name) {
                std::lock_guard<std::mutex> hold(metLock);
                *met << name;
            });
        scan.start();
        QStringList taken;
        QString name;
        while (takeNextDocument(queue, [] { return false; }, name))
            taken << name;
        EXPECT_TRUE(scan.WaitFor(60000));
        EXPECT_TRUE(queue.noMoreFiles);
        totalFiles = queue.totalFiles;
        totalFolders = queue.totalFolders;
        return taken;
    }

    // The number of names the scan meets before `fileName`, or -1 when it
    // never meets it.
    int positionInScan(const QString& fileName)
    {
        reporter.clear();
        QStringList met;
        runScan(&met);
        return int(met.indexOf(fileName));
    }

    QTemporaryDir FFolder;
    QString root;
    std::unique_ptr<TSettings> settings;
    RecordingScanReporter reporter;
    int totalFiles = 0;
    int totalFolders = 0;
};

} // namespace scribane::testing
