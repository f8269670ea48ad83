#pragma once
// A status window for engine tests: it records what the job reports, in the
// order it arrives, and checks that every report reaches it in the main
// thread. A hook may act on a status text as the main thread shows it.

#include "engine/job/job_status_window.h"
#include "tests/engine/scripted_replace_prompt.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

namespace scribane::testing {

struct RecordedRow {
    TResultList list;
    int fileNumber = 0;
    QString fileName;
    QString text;
    int count = -1;
    QString displayName;
    // A child row (no file) under the last top-level row of its list.
    bool child = false;
    QString term;
};

class RecordingStatusWindow : public IJobStatusWindow {
public:
    std::shared_ptr<TJobStatusFlags> flags() const override { return FFlags; }
    void linkJob(IJobControl* job) override;
    void setOfficeProgram(const QString& msapp, const QString& processName, int autoKillSeconds) override;
    void setJobType(bool justFind, bool backupMode) override;
    void setStatus(const QString& text) override;
    void setTaskProgressPercentage(int percent) override;
    void addChangedFile(int fileNumber, const QString& fileName, const QString& text, int count,
                        const QString& displayName) override;
    void addNotChangedFile(int fileNumber, const QString& fileName, const QString& displayName) override;
    void addErrorFile(int fileNumber, const QString& fileName, const QString& text,
                      const QString& displayName) override;
    void addInfoFile(int fileNumber, const QString& fileName, const QString& text,
                     const QString& displayName) override;
    void addLinkReport(int fileNumber, const QString& fileName, const QString& text,
                       const QString& displayName) override;
    void addChildRow(TResultList list, const QString& term, int count, const QString& text) override;
    void setVersionText(const QString& text) override;
    void setChangesMadeText(const QString& text) override;
    // Records the question and gives the next scripted answer (raCancel when
    // none is left); a scripted replacement, when given, replaces the text.
    int askReplace(const TReplaceQuestion& question, QString& replacement) override;
    void sharePointStartWork(const QString&) override {}
    void sharePointProgressWork(const QString&) override {}
    void sharePointFinishWork() override {}
    void hideNotRespondingDialog() override {}
    bool timeoutTimerEnabled() const override { return FTimeoutTimer; }
    void setTimeoutTimerEnabled(bool enabled) override;
    void restartTimeoutTimer() override;
    void setProgressTimerEnabled(bool enabled) override;
    void showWindow() override;
    bool windowVisible() const override { return FVisible; }
    void complete() override;
    void release() override;
    QString backupFile(const QString& fileName, const QString& sharePointUrl) override;
    void saveReport(const QString& fileName) override;

    // The rows of one list, top-level and child rows in order.
    std::vector<RecordedRow> rows(TResultList list) const;
    std::vector<RecordedRow> allRows() const;
    QStringList statuses() const;
    QString lastStatus() const;

    // Called in the main thread with each status text before it is recorded.
    std::function<void(const QString&)> onStatus;
    // Called with each row as it is added.
    std::function<void(const RecordedRow&)> onRow;

    IJobControl* job = nullptr;
    bool visible = true;
    bool FVisible = false;
    bool justFind = false;
    bool backupMode = false;
    QString msapp;
    QString processName;
    int completed = 0;
    int released = 0;
    int linkCalls = 0;
    bool FTimeoutTimer = false;
    bool progressTimer = false;
    int timeoutRestarts = 0;
    QString versionText;
    QStringList reportsSaved;
    // Reports asked for after the window was completed or released.
    int reportsAfterEnd = 0;
    QStringList backups;
    std::vector<int> percentages;
    // The replace prompt's scripted answers and the questions asked.
    ScriptedReplacePrompt replacePrompt;
    // Reports that arrived outside the main thread (must stay empty).
    int offMainThread = 0;

private:
    void add(RecordedRow row);
    void mainThreadOnly();

    std::shared_ptr<TJobStatusFlags> FFlags = std::make_shared<TJobStatusFlags>();
    mutable std::mutex FLock;
    std::vector<RecordedRow> FRows;
    QStringList FStatuses;
};

} // namespace scribane::testing
