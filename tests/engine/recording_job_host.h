/*
 * Stands in for the job-thread host in tests. Each error row, warning row and version caption the
 * engine's helpers report is appended to a public list for later assertions, and jobSettings
 * answers with a TSettings object the host owns. Every other host call is a no-op or a fixed
 * answer: the job is never interactive, askUser always returns 1, no not-responding dialog is
 * shown and termination is never requested.
 */
#pragma once
// A job-thread host that records the rows and captions the engine's helpers
// hand to the status window, over a job's settings object.

#include "engine/job/job_thread_host.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"

#include <QStringList>

#include <memory>

namespace scribane::test {

struct RecordedRow {
    int fileNumber = -1; // -1: a row for the current document
    QString fileName;
    QString text;
    QString displayName;
};

class RecordingJobHost : public IJobThreadHost {
public:
    std::unique_ptr<TSettings> ownedSettings = create<TSettings>();
    // The reference is declared after ownedSettings, and members are initialized in declaration
    // order, so it binds to an object that already exists.
    TSettings& settings = *ownedSettings;
    QList<RecordedRow> errorRows;
    QStringList warningRows;
    QStringList versionCaptions;

    TSettingsBaseWithList& jobSettings() override { return settings; }
    bool jobIsInteractive() const override { return false; }
    void addErrorRow(const QString& text) override { errorRows.append({-1, QString(), text, QString()}); }
    void addWarningRow(const QString& text) override { warningRows.append(text); }
    void addErrorRowFor(int fileNumber, const QString& fileName, const QString& text, const QString& displayName) override
    {
        errorRows.append({fileNumber, fileName, text, displayName});
    }
    void showOfficeVersion(const QString& text) override { versionCaptions.append(text); }
    int askUser(const QString&, TMsgDlgType, const TMsgDlgButtons&) override { return 1; }
    bool notRespondingShown() const override { return false; }
    void hideNotRespondingDialog() override {}
    void setTimeoutTimerEnabled(bool) override {}
    void officeConnected() override {}
    bool checkTerminated() override { return false; }

    // Returns only the message texts, in order, without their file numbers or names.
    QStringList errorTexts() const
    {
        QStringList texts;
        for (const RecordedRow& row : errorRows)
            texts << row.text;
        return texts;
    }
};

} // namespace scribane::test
