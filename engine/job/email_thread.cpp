#include "engine/job/email_thread.h"

#include "engine/job/next_document.h"
#include "engine/job/save_outcome.h"
#include "engine/look_in/word_calls.h"
#include "platform/ole/ole_errors.h"
#include "platform/olehost/cpu_pairing.h"
#include "engine/sharepoint_files/job_sharepoint_files.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings_with_list.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace scribane {

using ole::OleObject;
using ole::OleVariant;

namespace {

// The password tried on documents that need one when the job gives none and
// allows no alerts: such a document fails to open and is reported.
const QString PlaceholderPassword = QStringLiteral("zorph");

// Places whose bit alone means: hyperlink addresses only.
constexpr int HyperlinksOnly = 1 << liHyperlinkAddresses;
// The places the link report adds: hyperlink addresses and link sources.
constexpr int LinkReportPlaces = (1 << liHyperlinkAddresses) | (1 << liLinks);

} // namespace

TEmailThread::TEmailThread(std::unique_ptr<TSettingsBaseWithList> settings, IJobStatusWindow* status,
                           bool interactive)
    : TOfficeThread(std::move(settings), status, interactive)
{
}

QString TEmailThread::ApplicationClassString(int appVersion)
{
    if (appVersion >= 1 && appVersion <= 8)
        return QStringLiteral("Word.Application.%1").arg(appVersion + 7);
    return QStringLiteral("Word.Application");
}

TOfficeIdentity TEmailThread::officeIdentity()
{
    TOfficeIdentity identity;
    identity.applicationClassString = &TEmailThread::ApplicationClassString;
    identity.msapp = QStringLiteral("Microsoft Word");
    identity.processName = QStringLiteral("WINWORD.EXE");
    identity.websitefolder = QStringLiteral("scribane");
    return identity;
}

int TEmailThread::runProcess()
{
    // What saves and copies of runs cut short left beside users' files goes
    // first, on any file system: the records of those runs name it.
    if (const int removed = platform::removeRecordedLeftovers(); removed > 0)
        DefaultLogger()->logInfo(QStringLiteral("Removed %d file(s) that saves or copies cut short had left"), {removed});
    setStatus(TranslateString(5000, QStringLiteral("Connecting to Word...")));
    try {
        connection().connectOfficeApplication();
    } catch (const Exception& e) {
        if (!connection().startedApplicationWent())
            throw;
        // No Word for this job: its row says why, no document is taken, and
        // the job ends as any other, with its report.
        DefaultLogger()->logError(QStringLiteral("Error connecting to Word: "), &e);
        terminateFilesThread();
        return 0;
    }

    const TSettingsBaseWithList& job = settings();
    const QString password = !job.Password().isEmpty() ? job.Password()
                             : job.AllowAlerts()       ? QString()
                                                       : PlaceholderPassword;
    FOpenArguments = {QString(),         false, job.justfind, false, password, QString(),
                      false,             password, QString(), std::int32_t(0)};
    DefaultLogger()->logDebug(QStringLiteral("initialized"));

    try {
        version = checkWordVersion(*this, connection().officeApplication());
        if (interactive() &&
            connection().officeApplication().getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt() > 1)
            doWarning(TranslateString(5060, QStringLiteral("** Microsoft Word might be open (even as your Microsoft Outlook "
                                                           "email editor).\r\nPlease close Microsoft Word first, or click "
                                                           "[Ok] to continue")));
        FLookIn = 0;
        for (int i = 0; i < job.SearchLines()->Count(); ++i)
            if (const TSearchLine* line = job.SearchLine(i))
                FLookIn |= line->Ranges();
        if (job.LinkReport())
            FLookIn |= LinkReportPlaces;
        restartTimeoutTimer();
        documentFile().createSharePoint(std::make_unique<TJobSharePointFiles>(this, interactive()));
        while (takeNextDocument())
            processDocument();
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("Error processing in thread: "), &e);
    }
    return 0;
}

bool TEmailThread::takeNextDocument()
{
    for (;;) {
        QString name;
        if (!scribane::takeNextDocument(queue(), [this] { return checkTerminated(); }, name)) {
            takingDocument(QString());
            return false;
        }
        DefaultLogger()->logDebug(QStringLiteral("processing file ") + name);
        takingDocument(name);
        if (!documentFile().prepareSharePointFile(name))
            continue;
        documentTaken();
        return !checkTerminated();
    }
}

void TEmailThread::startNewFile()
{
    fileChanges = 0;
    setRevisionChange(QString());
    TSettingsBaseWithList& job = settings();
    // After an interrupted job the restart file names the document to resume at.
    if (!job.CurrentFileName().isEmpty())
        documentFile().setRestartFilename(job.CurrentFileName(), documentFile().currentFilename());
    for (int i = 0; i < job.SearchLines()->Count(); ++i) {
        TSearchLine* line = job.SearchLine(i);
        if (!line)
            continue;
        line->SetChangesCount(0);
        if (line->LastResponse() == raReplaceInFile)
            line->SetLastResponse(raReplace);
        else if (line->LastResponse() == raSkipFile)
            line->SetLastResponse(raSkip);
    }
}

QList<OleVariant> TEmailThread::openArguments() const
{
    QList<OleVariant> arguments = FOpenArguments;
    arguments[0] = documentFile().currentFilename();
    return arguments;
}

void TEmailThread::openDocument()
{
    ActiveDocument = connection()
                         .officeApplication()
                         .postGetObject(QStringLiteral("Documents"))
                         .call(QStringLiteral("Open"), openArguments())
                         .toObject();
}

void TEmailThread::openDocumentAskingProtection()
{
    FOpenedProtectionType.reset();
    const OleObject documents = connection().officeApplication().postGetObject(QStringLiteral("Documents"));
    // Objects of this process make each call at once: Open's answer comes
    // first, and removeProtection asks the protection afterwards.
    if (!ole::ChainSeries::travelsTogether(documents, {})) {
        ActiveDocument = documents.call(QStringLiteral("Open"), openArguments()).toObject();
        return;
    }
    ActiveDocument = documents.postCallObject(QStringLiteral("Open"), openArguments());
    // Open travels with this get: what the get raises (Open's error, a host
    // gone or an answer that could not be read) is the opening's failure,
    // while the get's own error means no protection known. A failed opening
    // leaves no document, as when Open goes alone.
    ole::OleAnswer answer;
    try {
        answer = ActiveDocument.tryGet(QStringLiteral("ProtectionType"));
    } catch (...) {
        ActiveDocument = OleObject();
        throw;
    }
    int type = -1;
    if (!answer.failed()) {
        try {
            type = answer.value.toInt();
        } catch (const Exception&) {
            type = -1;
        }
    }
    FOpenedProtectionType = type;
}

void TEmailThread::checkWordAlive()
{
    bool ok = false;
    connection().officeApplication().get(QStringLiteral("Version")).toString().toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Word's version cannot be read"));
}

SaveFile TEmailThread::lastSaveFile()
{
    // Word tells which file its save made; a Word that ended during the save
    // left the record of it in the data folder.
    try {
        if (!ActiveDocument.isNull())
            return SaveFile{true, platform::FileKey::fromText(ActiveDocument.get(QStringLiteral("LastSaveFile")).toString())};
    } catch (const Exception&) {
    }
    const std::optional<platform::FileKey> recorded =
        platform::recordedMadeFile(platform::resolvedTargetName(documentFile().currentFilename()));
    return SaveFile{recorded.has_value(), recorded};
}

void TEmailThread::closeWithoutSaving()
{
    if (ActiveDocument)
        ActiveDocument.call(QStringLiteral("Close"), {std::int32_t(0)});
    ActiveDocument = OleObject();
}

void TEmailThread::processDocument()
{
    // A document's calls to Word follow one another closely: this thread
    // stays on its processor (and its Word host with it) from the first of
    // them to the last, not only for each wait.
    const olehost::ThreadKeepsItsProcessor keepProcessor;
    TDocumentFile& file = documentFile();
    const QString fileName = file.currentFilename();
    const int number = ++FDocumentsProcessed;
    const int totalFiles = queue().totalFiles;
    setTaskProgressPercentage(totalFiles > 0 ? number * 100 / totalFiles : 0);
    startNewFile();
    FHtmlHint.checkHtmlExtension(*this, fileName);
    FFileTimes = TDocumentFile::GetFileDate(fileName);
    try {
        const FormatArgs args = {number, totalFiles, int(queue().totalFolders), file.currentFileDisplayName()};
        setStatus(queue().noMoreFiles
                      ? TranslateFormat(5010, QStringLiteral("Document %d of %d [Folders processed so far: %d]: %s"), args)
                      : TranslateFormat(5012, QStringLiteral("Document %d of %d (more pending) [Folders processed so far: %d]: %s"),
                                  args));
    } catch (const Exception&) {
    }
    if (!QFileInfo::exists(fileName)) {
        addErrorFile(file.shownName() + QStringLiteral("-File no longer exists"));
        return;
    }
    // Nothing to open: Word would only call it no document of its kind.
    if (const QFileInfo info(fileName); info.isFile() && info.size() == 0) {
        addErrorFile(file.shownName() + QStringLiteral("-The file is empty (0 bytes), so there is no document in it"));
        return;
    }
    try {
        file.checkIfReadOnly(fileName);
        checkWordAlive();
    } catch (const Exception&) {
        try {
            connection().connectOfficeApplication();
        } catch (const Exception&) {
            file.restoreIfReadOnly(fileName);
            throw;
        }
    }
    if (!openOrReport(number))
        return;

    FWrittenEarly = false;
    try {
        const TSettingsBaseWithList& job = settings();
        removeProtection();
        if (job.AcceptRevisions()) {
            try {
                if (ActiveDocument.getObject(QStringLiteral("Revisions")).get(QStringLiteral("Count")).toInt() >= 1)
                    ActiveDocument.call(QStringLiteral("AcceptAllRevisions"));
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
            }
        }
        // Travels with the field-codes get; its error still ends this document.
        ActiveDocument.postPut(QStringLiteral("Saved"), true);
        FReadOnlyRecommendedAnswer.reset();
        try {
            // Two objects and the value in one round trip: their errors all end here.
            const OleObject view = connection()
                                       .officeApplication()
                                       .postGetObject(QStringLiteral("ActiveWindow"))
                                       .postGetObject(QStringLiteral("View"));
            if (job.justfind) {
                originalFieldCodes = view.get(QStringLiteral("ShowFieldCodes")).toBool();
            } else {
                // The read-only recommendation the end of the document reads
                // goes with it: nothing the job does in between sets it.
                const ole::ChainAnswers answers = view.getThenGet(
                    QStringLiteral("ShowFieldCodes"),
                    {{ActiveDocument, QStringLiteral("ReadOnlyRecommended"), ole::FollowUpGet::Always}});
                if (answers.followUpsRun() > 0 && !answers.followUps.first().error)
                    FReadOnlyRecommendedAnswer = answers.followUps.first().value;
                originalFieldCodes = answers.value().toBool();
            }
        } catch (const Exception& e) {
            // The window's and the view's errors are the get's own, as where
            // each call goes alone; the Saved put's still ends the document.
            const auto* posted = dynamic_cast<const ole::EOleSysError*>(&e);
            const QString member = posted ? posted->postedMember() : QString();
            if (member.compare(QLatin1String("ActiveWindow"), Qt::CaseInsensitive) != 0 &&
                member.compare(QLatin1String("View"), Qt::CaseInsensitive) != 0)
                rethrowIfPosted(e);
            originalFieldCodes = false;
        }
        FPlaces.startDocument(originalFieldCodes);
        // Made saved above; the field codes' get only read.
        FSavedAtStart = true;

        searchPlaces();
        finishOverlapMarkers();
        if (const auto* withFields = dynamic_cast<const TSettings*>(&job); withFields && withFields->UpdateFieldCodes())
            FPlaces.updateAllFields();

        bool readOnlyRecommended = false;
        bool backupTaken = false;
        if (!job.justfind)
            clearReadOnlyRecommendation(readOnlyRecommended, backupTaken);
        finishDocument(readOnlyRecommended, backupTaken);
        file.finishFile(FFileTimes, fileChanges);
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("main body loop "), &e);
        // Left unsaved: nothing of a half-done document reaches its file.
        try {
            closeWithoutSaving();
        } catch (const Exception&) {
            ActiveDocument = OleObject();
        }
        file.restoreIfReadOnly(fileName);
        const QString text = e.message() + QStringLiteral("-") + file.currentFileDescription();
        if (!reportedAsWrittenEarly(text))
            addErrorFileWithCounts(text);
    }
}

bool TEmailThread::reportedAsWrittenEarly(const QString& errorText)
{
    // A local document saved with the job's changes before the failure is a
    // changed document, whose error row follows its changed row. A
    // SharePoint working copy never reached the server: not changed.
    TDocumentFile& file = documentFile();
    if (!FWrittenEarly || !file.sharePointUrlNoCredentials().isEmpty())
        return false;
    addChangedFile(TranslateFormat(10050, QStringLiteral("%s - At least %d change(s) made"),
                                   {file.currentFileDisplayName(), fileChanges}),
                   fileChanges);
    ++documentsChanged;
    addErrorFile(errorText);
    return true;
}

bool TEmailThread::openOrReport(int number)
{
    TDocumentFile& file = documentFile();
    const QString fileName = file.currentFilename();
    pauseTimeoutTimer();
    flags().openingDoc = true;
    try {
        connection().checkRestartCount(number, queue().noMoreFiles ? queue().totalFiles.load() : -1);
        DefaultLogger()->logDebug(QStringLiteral("attempting to open document \"%s\"..."), {fileName});
        openDocumentAskingProtection();
    } catch (const Exception& e) {
        // No longer opening: the elapsed time shows the scans again.
        flags().openingDoc = false;
        DefaultLogger()->logError(Format(QStringLiteral("Error opening document \"%s\": "), {fileName}), &e);
        const QString text = TranslateFormat(5021, QStringLiteral("%s-%s"), {file.currentFileDescription(), openFailure(e)});
        const QString& message = e.message();
        if (message == QLatin1String("Call was rejected by callee") ||
            message == QLatin1String("The server threw an exception") || message == QLatin1String("Unable to read file")) {
            try {
                connection().closeOfficeApplication(true);
                connection().killApplication();
                connection().connectOfficeApplication();
            } catch (const Exception& restart) {
                DefaultLogger()->logError(QStringLiteral("restarting Word "), &restart);
            }
        }
        DefaultLogger()->logError(QStringLiteral("opening document with  checkRestartCount "), &e);
        addErrorFile(text);
        file.restoreIfReadOnly(fileName);
        return false;
    }
    DefaultLogger()->logDebug(QStringLiteral("opened document ok"));
    resumeTimeoutTimer();
    flags().openingDoc = false;
    return true;
}

QString TEmailThread::openFailure(const Exception& e) const
{
    // A document that needs a password to open, in a job that gives none,
    // was tried with none (or the placeholder): Word calls that a wrong
    // password, which the user did not give.
    if (settings().Password().isEmpty() && e.message().contains(QLatin1String("The password is incorrect")))
        return QStringLiteral("The document needs a password to open, and the job gives none: put it in the job's "
                              "option \"Password for open\" (Password in the settings file)");
    return e.message();
}

void TEmailThread::removeProtection()
{
    // Put back before saving (protectAgain), with the password it had.
    FProtectionType = -1;
    FUnprotected = false;
    FProtectionPassword.clear();
    try {
        if (const std::optional<int> asked = std::exchange(FOpenedProtectionType, std::nullopt)) {
            FProtectionType = *asked;
        } else {
            try {
                FProtectionType = ActiveDocument.get(QStringLiteral("ProtectionType")).toInt();
            } catch (const Exception&) {
                FProtectionType = -1;
            }
        }
        if (FProtectionType != -1) {
            // A protection without a password comes off without one and goes
            // back without one: the job's password is never given to it.
            try {
                ActiveDocument.call(QStringLiteral("Unprotect"), {QString()});
            } catch (const Exception&) {
                const QString password = settings().UnprotectPassword();
                FProtectionPassword = password.isEmpty() ? PlaceholderPassword : password;
                ActiveDocument.call(QStringLiteral("Unprotect"), {FProtectionPassword});
            }
            FUnprotected = true;
        }
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("Error unprotecting or getting protection type-") + e.message() +
                              QStringLiteral("-") + documentFile().currentFileDescription(),
                          &e);
    }
}

void TEmailThread::clearReadOnlyRecommendation(bool& readOnlyRecommended, bool& backupTaken)
{
    try {
        const std::optional<OleVariant> asked = std::exchange(FReadOnlyRecommendedAnswer, std::nullopt);
        readOnlyRecommended = (asked ? *asked : ActiveDocument.get(QStringLiteral("ReadOnlyRecommended"))).toBool();
    } catch (const Exception&) {
        readOnlyRecommended = false;
    }
    if (!readOnlyRecommended)
        return;
    // Saved again without the recommendation (after its backup) below.
    beforeWritingFiles();
    bool changesLost = false;
    try {
        // The document is saved here: the backup must hold the original.
        if (settings().Backup()) {
            takeBackup();
            backupTaken = true;
        }
        if (changeReadOnlyRecommended(*this, ActiveDocument, documentFile().currentFilename(), false)) {
            ++fileChanges;
            ++globalChanges;
            FWrittenEarly = true;
            openDocument();
        } else {
            // Closed unsaved: the job's changes are gone and the file is as
            // it was. Reopening it and saving would report changes it does
            // not hold.
            changesLost = true;
        }
    } catch (const EBackupFailed&) {
        throw; // without its backup the document is not saved at all
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("error clearing ReadOnlyRecommended: "), &e);
    }
    if (changesLost)
        throw Exception(QStringLiteral("Not changed: the document could not be saved without its \"Read Only "
                                       "Recommend\" setting, so its changes were not saved"));
}

int TEmailThread::linesTogetherEnd(int first)
{
    TSettingsBaseWithList& job = settings();
    const int count = job.SearchLines()->Count();
    const TSearchLine* firstLine = job.SearchLine(first);
    if (!firstLine || firstLine->Prompt())
        return first + 1;
    int end = first + 1;
    for (; end < count; ++end) {
        const TSearchLine* line = job.SearchLine(end);
        if (line && (line->Prompt() || line->InsideFieldCodes() != firstLine->InsideFieldCodes()))
            break;
    }
    return end;
}

bool TEmailThread::searchLinePlaces(TSearchLine& line, const QString& fileName)
{
    const int ranges = line.Ranges();
    bool looked = false;
    const auto lookIn = [&](bool selected, const auto& search) {
        if (selected) {
            looked = true;
            search();
        }
    };
    lookIn(holdsPlace(ranges, liSubdocumentFilenames), [&] { FPlaces.searchSubdocuments(ActiveDocument, line, fileName); });
    lookIn(holdsPlace(ranges, liBuiltInProperties), [&] { FPlaces.replaceInDocumentProperties(ActiveDocument, true, line); });
    lookIn(holdsPlace(ranges, liCustomProperties), [&] { FPlaces.replaceInDocumentProperties(ActiveDocument, false, line); });
    lookIn(holdsPlace(ranges, liBookmarkNames), [&] { FPlaces.searchBookmarks(ActiveDocument, line); });
    lookIn(holdsPlace(ranges, liFormDropDownChoices), [&] { FPlaces.searchDropDowns(ActiveDocument, line); });
    lookIn(holdsPlace(ranges, liDocumentTemplate), [&] { FPlaces.handleTemplate(ActiveDocument, line); });
    lookIn(holdsPlace(FLookIn, liCodeModules), [&] { FPlaces.replaceInCodeModules(ActiveDocument, line); });
    return looked;
}

void TEmailThread::reportError(const QString& text)
{
    if (FHoldingRows)
        FHeldRows[FRowsLine].append({THeldRow::Error, text});
    else
        addError(text);
}

void TEmailThread::reportErrorFile(const QString& text)
{
    if (FHoldingRows)
        FHeldRows[FRowsLine].append({THeldRow::ErrorFile, text});
    else
        addErrorFile(text);
}

void TEmailThread::reportLink(const QString& text)
{
    if (FHoldingRows)
        FHeldRows[FRowsLine].append({THeldRow::Link, text});
    else
        addLinkReport(text);
}

void TEmailThread::releaseRows(const TSearchLine* line)
{
    const QList<THeldRow> rows = FHeldRows.take(line);
    for (const THeldRow& row : rows) {
        switch (row.kind) {
        case THeldRow::Error: addError(row.text); break;
        case THeldRow::ErrorFile: addErrorFile(row.text); break;
        case THeldRow::Link: addLinkReport(row.text); break;
        }
    }
}

bool TEmailThread::headersAndFootersTogether()
{
    if (!FTogether) {
        try {
            FTogether = !ActiveDocument.get(QStringLiteral("TrackRevisions")).toBool();
        } catch (const Exception& e) {
            rethrowIfPosted(e);
            FTogether = false;
        }
    }
    return *FTogether;
}

void TEmailThread::searchPlaces()
{
    TSettingsBaseWithList& job = settings();
    const QString fileName = documentFile().currentFilename();
    FTogether.reset();
    const bool savedAtStart = std::exchange(FSavedAtStart, false);
    if (FLookIn != HyperlinksOnly) {
        // The Saved flag the last text search read, for the next story's
        // search: kept from the body to the headers and footers and from
        // one story to the next, as long as only reads come in between.
        TKnownSaved saved;
        if (savedAtStart)
            saved.keep(true);
        // Field codes shown or hidden may change the document (the fields'
        // locks), and so may a line's other places.
        const auto showFieldCodes = [&](const TSearchLine& line) {
            if (FPlaces.SetInsideFieldCodes(line.InsideFieldCodes()))
                saved.drop();
        };
        const auto otherPlaces = [&](TSearchLine& line) {
            if (searchLinePlaces(line, fileName))
                saved.drop();
        };
        if (holdsPlace(FLookIn, liBody))
            FPlaces.searchBody(ActiveDocument, saved);
        // Walked once for every line that searches them.
        THeaderFooterStories headersAndFooters(ActiveDocument);
        // Lines before this one go one by one: the run of lines they belong
        // to could not go together, and neither can what is left of it.
        int oneByOneUntil = 0;
        for (int i = 0; i < job.SearchLines()->Count() && !stopRequested();) {
            // Lines that need no answer go through the headers and footers
            // story by story, then each through its other places.
            const int end = i < oneByOneUntil ? oneByOneUntil : linesTogetherEnd(i);
            QList<TSearchLine*> lines;
            if (i >= oneByOneUntil)
                for (int k = i; k < end; ++k)
                    if (TSearchLine* line = job.SearchLine(k); line && (holdsPlace(line->Ranges(), liHeaders) || holdsPlace(line->Ranges(), liFooters)))
                        lines.append(line);
            oneByOneUntil = end;
            if (lines.size() > 1 && headersAndFootersTogether()) {
                showFieldCodes(*lines.first());
                bool searched = false;
                FHoldingRows = true;
                const auto release = qScopeGuard([&] {
                    FHoldingRows = false;
                    FRowsLine = nullptr;
                    // After an error, the rows so far; after another line's
                    // error in its other places, none of the lines after it.
                    if (!searched)
                        for (const TSearchLine* line : std::as_const(lines))
                            releaseRows(line);
                    FHeldRows.clear();
                });
                searched = FPlaces.searchHeadersAndFooters(headersAndFooters, lines, saved);
                if (searched) {
                    FHoldingRows = false;
                    releaseRows(nullptr);
                    for (int k = i; k < end; ++k) {
                        TSearchLine* line = job.SearchLine(k);
                        if (!line)
                            continue;
                        releaseRows(line);
                        if (!stopRequested())
                            otherPlaces(*line);
                    }
                    i = end;
                    continue;
                }
            }
            TSearchLine* line = job.SearchLine(i++);
            if (!line)
                continue;
            showFieldCodes(*line);
            FPlaces.searchHeadersAndFooters(headersAndFooters, *line, saved);
            otherPlaces(*line);
        }
    }
    FPlaces.endLines(originalFieldCodes);
    if (holdsPlace(FLookIn, liHyperlinkAddresses))
        FPlaces.searchHyperlinks(ActiveDocument);
    if (holdsPlace(FLookIn, liShapes))
        FPlaces.searchShapes(ActiveDocument.getObject(QStringLiteral("Shapes")));
    if (holdsPlace(FLookIn, liInlineShapes))
        FPlaces.searchInlineShapes(ActiveDocument);
    if (holdsPlace(FLookIn, liLinks)) {
        try {
            FPlaces.searchLinks(ActiveDocument.getObject(QStringLiteral("InlineShapes")));
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
        }
        try {
            FPlaces.searchLinks(ActiveDocument.getObject(QStringLiteral("Shapes")));
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
        }
    }
}

void TEmailThread::finishOverlapMarkers()
{
    TSettingsBaseWithList& job = settings();
    if (!job.PreventOverlap() || job.justfind || !checkTerminated())
        return;
    TStringList& lines = *job.SearchLines();
    struct Entry {
        QString text;
        QObject* line;
    };
    QList<Entry> all;
    QList<Entry> markerLines;
    for (int i = 0; i < lines.Count(); ++i) {
        all.append({lines.Strings(i), lines.Objects(i)});
        if (const TSearchLine* line = job.SearchLine(i); line && line->isOverlapMarkerLine())
            markerLines.append(all.back());
    }
    if (markerLines.isEmpty())
        return;
    DefaultLogger()->logDebug(QStringLiteral("job stopped: finishing the overlap markers of the document"));
    // Only the marker lines, unasked, without link report rows; the lines
    // and options are as they were afterwards.
    const bool owns = lines.OwnsObjects();
    const bool linkReport = job.LinkReport();
    const auto putBack = [&] {
        lines.SetOwnsObjects(false);
        lines.Clear();
        for (const Entry& e : all)
            lines.AddObject(e.text, e.line);
        lines.SetOwnsObjects(owns);
        job.SetLinkReport(linkReport);
        FFinishingMarkers = false;
    };
    lines.SetOwnsObjects(false);
    lines.Clear();
    for (const Entry& e : markerLines)
        lines.AddObject(e.text, e.line);
    job.SetLinkReport(false);
    FFinishingMarkers = true;
    try {
        searchPlaces();
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

OleObject TEmailThread::wordApplication()
{
    return connection().officeApplication();
}

QString TEmailThread::currentFilename() const
{
    return documentFile().currentFilename();
}

int TEmailThread::countChange()
{
    // A document changed is written at its end (unless the job only finds):
    // the restart file's name goes to the disk meanwhile.
    if (++fileChanges == 1 && !settings().justfind)
        documentFile().prepareRestartNameDurable();
    return ++globalChanges;
}

int TEmailThread::askReplace(const TReplaceQuestion& question, QString& replacement)
{
    return askReplaceInWindow(question, replacement);
}

void TEmailThread::beforeWritingFiles()
{
    documentFile().makeRestartNameDurable();
}

void TEmailThread::takeBackup()
{
    beforeWritingFiles();
    // The copy carries the document's times from before the job.
    const QString backup = backupFile(documentFile().currentFilename(), documentFile().sharePointUrlWithUserName());
    // A document whose backup copy could not be made is not changed: the
    // job would otherwise keep only the changed document.
    if (backup.isEmpty())
        throw EBackupFailed(QStringLiteral("The backup copy could not be made, so the document was left unchanged"));
    if (FFileTimes)
        TDocumentFile::SetFileDate(backup, std::nullopt, FFileTimes->lastWrite, FFileTimes->lastAccess);
}

void TEmailThread::protectAgain()
{
    if (FProtectionType == -1 || !FUnprotected)
        return;
    QList<ole::NamedArgument> arguments = {{QStringLiteral("Type"), std::int32_t(FProtectionType)}};
    if (FProtectionType != 1)
        arguments.append({QStringLiteral("NoReset"), true});
    if (!FProtectionPassword.isEmpty())
        arguments.append({QStringLiteral("Password"), FProtectionPassword});
    try {
        ActiveDocument.call(QStringLiteral("Protect"), {}, arguments);
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("reprotecting file "), &e);
        addErrorFile(QStringLiteral("Warning - could not reprotect file--") + documentFile().currentFileDescription());
    }
}

void TEmailThread::finishDocument(bool readOnlyRecommended, bool backupTaken)
{
    TSettingsBaseWithList& job = settings();
    TDocumentFile& file = documentFile();
    if (fileChanges < 1 && (!job.forceSaveChecked() || job.justfind)) {
        closeWithoutSaving();
        addNotChangedFile();
        return;
    }
    if (job.justfind) {
        closeWithoutSaving();
        const QString text = TranslateFormat(10060, QStringLiteral("%s - At least %d occurrence(s) found"),
                                       {file.currentFileDisplayName(), fileChanges});
        addChangedFile(text, fileChanges);
        ++documentsChanged;
        return;
    }
    // From here on the document (and its backup) may be written.
    beforeWritingFiles();
    if (!job.ISOName().trimmed().isEmpty())
        setRevisionChange(file.updateRevisionProperty(ActiveDocument));
    if (job.Backup() && !backupTaken)
        takeBackup();
    protectAgain();
    switch (job.property("ReadOnlyRecommend").toInt()) {
    case 0:
        if (readOnlyRecommended) {
            if (changeReadOnlyRecommended(*this, ActiveDocument, file.currentFilename(), true)) {
                ++fileChanges;
                ++globalChanges;
            }
            openDocument();
        }
        break;
    case 2:
        try {
            ActiveDocument.put(QStringLiteral("ReadOnlyRecommended"), true);
            ++fileChanges;
            ++globalChanges;
        } catch (const Exception&) {
        }
        break;
    default:
        break;
    }
    // What the name holds after the save tells what happened, whatever Save
    // answered: the save's own new file (saved), the file opened, untouched
    // (nothing written), or anything else.
    const std::optional<FileIdentity> beforeSave = FileIdentity::of(file.currentFilename());
    // Saving puts a new file in the document's place: other names of the
    // file (hard links) keep the old text.
    const int otherNames = beforeSave && file.sharePointUrlNoCredentials().isEmpty() ? int(beforeSave->links) - 1 : 0;
    SaveEnding ending = SaveEnding::Returned;
    QString saveFailure;
    try {
        ActiveDocument.call(QStringLiteral("Save"));
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("saving active document "), &e);
        const auto* system = dynamic_cast<const ole::EOleSysError*>(&e);
        ending = system && system->errorCode() == ole::RPC_E_SERVERFAULT ? SaveEnding::HostLost : SaveEnding::Raised;
        saveFailure = e.message();
    }
    SaveOutcome outcome = saveOutcome(ending, beforeSave, lastSaveFile(), file.currentFilename());
    // A document the job saved before (to change its read-only
    // recommendation) holds the changes already: its last save may have
    // nothing left to write.
    if (ending == SaveEnding::Returned && outcome == SaveOutcome::NotWritten && FWrittenEarly)
        outcome = SaveOutcome::Saved;
    if (outcome != SaveOutcome::Saved) {
        try {
            closeWithoutSaving();
        } catch (const Exception&) {
            ActiveDocument = OleObject();
        }
        // A SharePoint working copy the job did not write goes unsent.
        file.uploadSharePointFile(0);
        if (ending == SaveEnding::Returned && outcome == SaveOutcome::NotWritten) {
            // Word had nothing to write: every change gave back the text the
            // document held. What is on disk is unchanged, and so is the row.
            addNotChangedFile();
            addInfo(fileChanges > 0 ? Format(QStringLiteral("Nothing was written: the text already read as the "
                                                            "replacement (%d change(s) that left it as it was)"),
                                             {fileChanges})
                                    : QStringLiteral("Nothing was written: Force Save is on, but the document had no "
                                                     "change for Word to save"));
            return;
        }
        // Not saved. Where Word raised, its own message says why (another
        // program's version kept, a disk full); otherwise the row says what
        // the name holds.
        QString cause;
        if (ending == SaveEnding::Raised)
            cause = saveFailure;
        else if (outcome == SaveOutcome::NotWritten)
            cause = saveFailure + QStringLiteral("-The document was not saved: the file is as it was opened");
        else
            cause = (saveFailure.isEmpty() ? QString() : saveFailure + QStringLiteral("-")) +
                    QStringLiteral("The outcome of the save is unknown: the file under the document's name is not the one "
                                   "the save wrote, and may or may not hold the changes");
        const QString text = QStringLiteral("Error saving file-") + cause + QStringLiteral("-") + file.currentFileDescription();
        if (!reportedAsWrittenEarly(text))
            addErrorFile(text);
        return;
    }
    if (!saveFailure.isEmpty())
        DefaultLogger()->logInfo(QStringLiteral("the new file of \"%s\" is in place: the save happened"),
                                 {file.currentFilename()});
    // Saved is changed: a Word that fails (or its host that ends) while
    // closing the saved document does not take that back.
    QString closeFailure;
    try {
        closeWithoutSaving();
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("closing the saved document "), &e);
        ActiveDocument = OleObject();
        closeFailure = e.message();
    }
    // A SharePoint document is changed once the server has it: a failed
    // upload makes it a failed document, whose row says so.
    if (const QString uploadFailure = file.uploadSharePointFile(fileChanges); !uploadFailure.isEmpty()) {
        addErrorFile(uploadFailure);
        return;
    }
    QString text = TranslateFormat(10050, QStringLiteral("%s - At least %d change(s) made"),
                             {file.currentFileDisplayName(), fileChanges});
    if (job.forceSaveChecked() && fileChanges == 0)
        text += QStringLiteral(" *Note: Force Save is on");
    addChangedFile(text, fileChanges);
    ++documentsChanged;
    if (!saveFailure.isEmpty())
        addInfo(Format(QStringLiteral("Word failed while saving the document after the new file was in place (%s); "
                                      "the saved changes are kept"),
                       {saveFailure}));
    else if (!closeFailure.isEmpty())
        addInfo(Format(QStringLiteral("Word failed while closing the document after saving it (%s); the saved changes "
                                      "are kept"),
                       {closeFailure}));
    if (otherNames > 0)
        addInfo(Format(QStringLiteral("The file had %d other name(s) (hard links); they still hold the text from before "
                                      "the change"),
                       {otherNames}));
}

} // namespace scribane
