#pragma once
// The product's job thread: it drives Microsoft Word. It connects to Word,
// takes the documents from the scan's queue in the order the scan met them,
// opens each, removes its protection, searches the places the job looks in, saves
// or closes it, restores protection and the file's details, and reports one
// row for it. An error in one document gives that document's row; the job
// goes on with the next.

#include "engine/look_in/look_in_places.h"
#include "engine/job/office_thread.h"
#include "engine/replace/replace_engine.h"
#include "engine/job/replace_job.h"
#include "engine/job/save_outcome.h"
#include "engine/job/word_checks.h"
#include "platform/system/file_times.h"

#include <QHash>

#include <optional>

namespace scribane {

// The backup copy of a document could not be made: the document is not saved.
SCRIBANE_EXCEPTION_CLASS(EBackupFailed, Exception);

class TEmailThread : public TOfficeThread, public IReplaceJob {
    Q_OBJECT
public:
    // Word's class name for the job's AppVersion code (1 to 8: Word 97 to
    // Word 2013; anything else the current Word).
    static QString ApplicationClassString(int appVersion);
    static TOfficeIdentity officeIdentity();

    // IReplaceJob
    TSettingsBaseWithList& replaceSettings() override { return settings(); }
    double wordVersion() const override { return version; }
    ole::OleObject wordApplication() override;
    ole::OleObject activeDocument() const override { return ActiveDocument; }
    QString currentFilename() const override;
    TJobStatusFlags& statusFlags() override { return flags(); }
    // While the markers of a stopped document are finished, the places go
    // on to their end.
    bool stopRequested() override { return !FFinishingMarkers && checkTerminated(); }
    void hideNotResponding() override { hideNotRespondingDialog(); }
    void reportError(const QString& text) override;
    void reportErrorFile(const QString& text) override;
    void reportLink(const QString& text) override;
    void rowsFromLine(const TSearchLine* line) override { FRowsLine = line; }
    void showChangesMade(const QString& text) override { setChangesMadeText(text); }
    int countChange() override;
    void beforeWritingFiles() override;
    int askReplace(const TReplaceQuestion& question, QString& replacement) override;

protected:
    TOfficeIdentity identity() const override { return officeIdentity(); }
    int runProcess() override;

private:
    friend class TOfficeThread;
    TEmailThread(std::unique_ptr<TSettingsBaseWithList> settings, IJobStatusWindow* status, bool interactive);

    // Takes the next name from the queue; false when the loop ends.
    bool takeNextDocument();
    void processDocument();
    // Opens the current document; false (its row added) when Word cannot.
    bool openOrReport(int number);
    // What the row of a document Word did not open says after its name: the
    // message, or the cause where the job knows it better than Word.
    QString openFailure(const Exception& e) const;
    void removeProtection();
    // Saves the document without Word's read-only recommendation (and
    // reopens it), when it has one.
    void clearReadOnlyRecommendation(bool& readOnlyRecommended, bool& backupTaken);
    // Opens the current document again (after it was saved under a new name).
    void openDocument();
    // Opens the current document for its search. Where Word's objects send
    // posted calls ahead (another process), its protection type is asked
    // with Open in one round trip and kept for removeProtection; any error
    // that get raises is Open's, the get's own error reads as no protection.
    void openDocumentAskingProtection();
    // The arguments of Documents.Open for the current document.
    QList<ole::OleVariant> openArguments() const;
    void checkWordAlive();
    // Resets the per-document counts and answers of the lines.
    void startNewFile();
    // The look-in places of the current document, in the run loop's order.
    void searchPlaces();
    // The places other than the body, headers and footers for one line;
    // false when the line looks in none.
    bool searchLinePlaces(TSearchLine& line, const QString& fileName);
    // The end of the lines from `first` on that search headers and footers
    // together: none prompts, all show field codes as the first does.
    int linesTogetherEnd(int first);
    // Whether lines may search the document's headers and footers story by
    // story: not when Word tracks its changes (the revisions are numbered in
    // the order they are made). Asked once per document.
    bool headersAndFootersTogether();
    // The rows held back for `line`, given now in the order reported.
    void releaseRows(const TSearchLine* line);
    // After a stop in the middle of the lines: the lines that turn overlap
    // markers into their replacements run over every place still, so no
    // marker is saved.
    void finishOverlapMarkers();
    // Saves (when changed) and closes the document and adds its row.
    void finishDocument(bool readOnlyRecommended, bool backupTaken);
    // The rows of a document that failed after it was written with the
    // job's changes (FWrittenEarly): its changed row, then `errorText`;
    // false, and no row, for any other document.
    bool reportedAsWrittenEarly(const QString& errorText);
    void protectAgain();
    void closeWithoutSaving();
    // The file the last save of the active document made, as Word tells it
    // or the save's record gives it.
    SaveFile lastSaveFile();
    // The backup copy of the current document; raises EBackupFailed when it
    // could not be made.
    void takeBackup();

    TReplaceEngine FEngine{*this};
    TLookInPlaces FPlaces{*this, FEngine};
    QList<ole::OleVariant> FOpenArguments;
    int FLookIn = 0;
    THtmlHint FHtmlHint;
    bool originalFieldCodes = false;
    // Per document: its times before the job, its protection and the
    // password it was unprotected with.
    std::optional<platform::FileTimes> FFileTimes;
    int FProtectionType = -1;
    // The protection type asked with Open, for removeProtection; unset where
    // it was not asked there.
    std::optional<int> FOpenedProtectionType;
    // The answer of ReadOnlyRecommended asked with the field codes' get, for
    // clearReadOnlyRecommendation; unset where it did not run or failed there.
    std::optional<ole::OleVariant> FReadOnlyRecommendedAnswer;
    bool FUnprotected = false;
    // The password that took the document's protection off ("" when it had
    // none): the protection goes back on with it.
    QString FProtectionPassword;
    // The document was saved with the job's changes before its last steps
    // (clearing its "read-only recommended" flag saves it): a failure after
    // that leaves a written file.
    bool FWrittenEarly = false;
    bool FFinishingMarkers = false;
    // The document was just made saved (Saved := True) and nothing has
    // changed it since: the first search of its places need not ask.
    bool FSavedAtStart = false;
    // While lines search the headers and footers story by story, their rows
    // wait, each line's for its turn: they come out as line by line.
    struct THeldRow {
        enum { Error, ErrorFile, Link } kind;
        QString text;
    };
    bool FHoldingRows = false;
    const TSearchLine* FRowsLine = nullptr;
    QHash<const TSearchLine*, QList<THeldRow>> FHeldRows;
    std::optional<bool> FTogether;
};

} // namespace scribane
