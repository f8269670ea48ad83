#pragma once
// A job for tests of the replace engine and the look-in places: it opens one
// document in the Word stand-in, holds the job's settings and records what
// the engine reports (rows, the changes caption, prompt questions), giving
// scripted answers to the replace prompt. Runs everything in the test's
// thread.

#include "engine/job/job_status_window.h"
#include "engine/look_in/look_in_places.h"
#include "engine/replace/replace_engine.h"
#include "engine/job/replace_job.h"
#include "jobmodel/settings.h"
#include "platform/ole/ole_object.h"
#include "tests/engine/scripted_replace_prompt.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace scribane::testing {

// The replace prompt answers as scripted (ScriptedReplacePrompt).
class FakeReplaceJob : public IReplaceJob, public ScriptedReplacePrompt {
public:
    // Word started, no document open yet.
    FakeReplaceJob();
    ~FakeReplaceJob() override;

    // Opens `fileName` as the active document (closing one open before,
    // without saving).
    void open(const QString& fileName);
    // Saves and closes the active document.
    void saveAndClose();
    // Closes it without saving.
    void closeWithoutSaving();
    // A new search line on the job, looking in the body (plain text unless
    // `searchType` says; no options).
    TSearchLine& addLine(const QString& find, const QString& replace, int searchType = 0);

    // IReplaceJob
    TSettingsBaseWithList& replaceSettings() override { return *settings; }
    double wordVersion() const override { return version; }
    ole::OleObject wordApplication() override { return application; }
    ole::OleObject activeDocument() const override { return document; }
    QString currentFilename() const override { return fileName; }
    TJobStatusFlags& statusFlags() override { return flags; }
    bool stopRequested() override { return flags.terminated.load(); }
    void hideNotResponding() override { ++notRespondingHidden; }
    void reportError(const QString& text) override { errors.append(fileName + QStringLiteral(": ") + text); }
    void reportErrorFile(const QString& text) override { errorFiles.append(text); }
    void reportLink(const QString& text) override { links.append(text); }
    void showChangesMade(const QString& text) override { changesCaption = text; }
    int countChange() override
    {
        ++fileChanges;
        return ++globalChanges;
    }
    int askReplace(const TReplaceQuestion& question, QString& replacement) override { return ask(question, replacement); }

    std::unique_ptr<TSettings> settings;
    TReplaceEngine engine{*this};
    TLookInPlaces places{*this, engine};
    double version = 16.0;
    ole::OleObject application;
    ole::OleObject document;
    QString fileName;
    TJobStatusFlags flags;

    // What was reported.
    int notRespondingHidden = 0;
    QStringList errors;
    QStringList errorFiles;
    QStringList links;
    QString changesCaption;
    int fileChanges = 0;
    int globalChanges = 0;
};

} // namespace scribane::testing
