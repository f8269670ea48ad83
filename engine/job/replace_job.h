#pragma once
// What the replace engine and the look-in places need of the job thread:
// the job, Word and the current document, the stop check, the rows and the
// replace prompt. TEmailThread implements it; tests use a fake job.

#include "engine/replace/replace_answer.h"
#include "platform/ole/ole_object.h"

#include <QString>

namespace scribane {

class TSearchLine;
class TSettingsBaseWithList;
struct TJobStatusFlags;

class IReplaceJob {
public:
    virtual ~IReplaceJob() = default;

    // The job's copy of the settings: its lines and options (justfind,
    // KeepVisible, LinkReport, UpdateFieldCodes).
    virtual TSettingsBaseWithList& replaceSettings() = 0;
    // Word's version number as checkWordVersion read it.
    virtual double wordVersion() const = 0;
    // Word's Application object.
    virtual ole::OleObject wordApplication() = 0;
    // The document being processed and its file name.
    virtual ole::OleObject activeDocument() const = 0;
    virtual QString currentFilename() const = 0;

    // The flags shared with the status window (scans, terminated,
    // messageShown).
    virtual TJobStatusFlags& statusFlags() = 0;
    // True when the job must stop.
    virtual bool stopRequested() = 0;
    // Hides the not-responding dialog through the main thread.
    virtual void hideNotResponding() = 0;

    // Rows for the current document, through the main thread: an error row
    // (the file name and ": " before `text`), an error-list row with `text`
    // alone, a link-report row, and the status window's changes caption.
    virtual void reportError(const QString& text) = 0;
    virtual void reportErrorFile(const QString& text) = 0;
    virtual void reportLink(const QString& text) = 0;
    virtual void showChangesMade(const QString& text) = 0;
    // The line whose search the rows reported from now on come from, for a
    // job that gives them line by line when several lines are searched
    // story by story.
    virtual void rowsFromLine(const TSearchLine* /*line*/) {}
    // One change (in a search-only job: one find) in the current document:
    // its count and the job's grow by 1; returns the job's new count.
    virtual int countChange() = 0;
    // Before the job writes a file for the current document (the document,
    // its backup, its template): what must reach the disk before it does.
    virtual void beforeWritingFiles() {}

    // Asks the user about one occurrence, in the main thread while the job
    // thread waits; the stall watch and the progress timer are off meanwhile.
    // Returns a TReplaceAnswer; `replacement` holds the replacement as the
    // user left it. Without a status window the answer is raCancel.
    virtual int askReplace(const TReplaceQuestion& question, QString& replacement) = 0;
};

} // namespace scribane
