#pragma once
// Engine jobs in tests: the Word stand-in registered, a recording status
// window and host, documents made through the stand-in in a temporary
// folder, and a job run to its end (the thread freed) from the main thread.

#include "tests/engine/recording_status_window.h"

#include "engine/job/job_host.h"
#include "tests/support/qt_printers.h"
#include "jobmodel/settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace scribane::testing {

class RecordingJobHost : public IJobHost {
public:
    void increaseThreadCount() override { ++running; }
    void reduceThreadCount() override { --running; ++reduced; }
    void jobFinished(IJobControl*) override { finished = true; }

    std::atomic<int> running{0};
    std::atomic<int> reduced{0};
    std::atomic<bool> finished{false};
};

// A file's bytes and modification time.
struct FileState {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};
FileState fileState(const QString& fileName);

class JobTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings listing `files` (list-of-files mode), no lines yet.
    std::unique_ptr<TSettings> newSettings(const QStringList& files = {});
    // Adds a search line.
    static TSearchLine& addLine(TSettings& settings, const QString& find, const QString& replace,
                                int searchType = 0, bool matchCase = false, bool wholeWord = false);
    // A document whose body holds `paragraphs` (joined as paragraphs).
    QString makeDocument(const QString& name, const QStringList& paragraphs);
    // The body text of a document, read through the stand-in.
    static QString bodyText(const QString& fileName);

    // Runs the job to its end (the thread freed). False on a time-out.
    bool runJob(std::unique_ptr<TSettings> settings, bool interactive = true);

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    RecordingStatusWindow window;
    RecordingJobHost host;
};

} // namespace scribane::testing
