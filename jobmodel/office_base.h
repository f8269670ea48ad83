#pragma once
// TOfficeBase: the options of a job, the options layer of every Office
// product's settings: which documents are processed, how Word is driven, what
// is done to each document besides the replacements, and the state of the
// main window's search controls. TSettings (settings.h) adds six.
//
// The two document passwords and the SharePoint password are stored
// enciphered (settings_cipher.h); the file's own PasswordEncrypted element,
// which comes before them, decides whether a value read is deciphered.
// Addresses are stored without their passwords (secret_text.h).

#include "jobmodel/settings_base.h"

#include <QDateTime>

namespace scribane {

class TOfficeBase : public TSettingsBase {
    Q_OBJECT
    Q_PROPERTY(bool AllowAlerts READ AllowAlerts WRITE SetAllowAlerts)
    Q_PROPERTY(QString StartFolder READ StartFolder WRITE SetStartFolder)
    Q_PROPERTY(QString DefaultFileType READ DefaultFileType WRITE SetDefaultFileType)
    Q_PROPERTY(QString FileType READ FileType WRITE SetFileType)
    Q_PROPERTY(bool Search_Subdir READ Search_Subdir WRITE SetSearch_Subdir)
    Q_PROPERTY(bool RetainFileDates READ RetainFileDates WRITE SetRetainFileDates)
    Q_PROPERTY(bool PasswordEncrypted READ PasswordEncrypted WRITE SetPasswordEncrypted)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(QString UnprotectPassword READ UnprotectPassword WRITE SetUnprotectPassword)
    // Read from settings files of earlier versions, never written: the
    // log-on keeps passwords in the Secret Service or ~/.netrc.
    Q_PROPERTY(QString SharePointPassword READ SharePointPassword WRITE SetSharePointPassword STORED false)
    Q_PROPERTY(bool CheckFromFile READ CheckFromFile WRITE SetCheckFromFile)
    Q_PROPERTY(QString EditFromFileName READ EditFromFileName WRITE SetEditFromFileName)
    Q_PROPERTY(QString ListFileName READ ListFileName WRITE SetListFileName)
    Q_PROPERTY(bool ScanForFiles READ ScanForFiles WRITE SetScanForFiles)
    Q_PROPERTY(bool Backup READ Backup WRITE SetBackup)
    Q_PROPERTY(QString ISOName READ ISOName WRITE SetISOName)
    Q_PROPERTY(QString ISOIncrement READ ISOIncrement WRITE SetISOIncrement)
    Q_PROPERTY(qint32 RestartDocCount READ RestartDocCount WRITE SetRestartDocCount)
    Q_PROPERTY(qint32 AppVersion READ AppVersion WRITE SetAppVersion)
    Q_PROPERTY(qint32 AutoKillSeconds READ AutoKillSeconds WRITE SetAutoKillSeconds)
    Q_PROPERTY(QString ExeLocation READ ExeLocation WRITE SetExeLocation)
    Q_PROPERTY(QString ListOfFiles READ ListOfFiles WRITE SetListOfFiles)
    Q_PROPERTY(qint32 FileMode READ FileMode WRITE SetFileMode)
    Q_PROPERTY(qint32 Ranges READ Ranges WRITE SetRanges)
    Q_PROPERTY(bool Match_Case READ Match_Case WRITE SetMatch_Case)
    Q_PROPERTY(bool Whole_Word READ Whole_Word WRITE SetWhole_Word)
    Q_PROPERTY(bool LongestFirst READ LongestFirst WRITE SetLongestFirst)
    Q_PROPERTY(bool Prompt READ Prompt WRITE SetPrompt)
    Q_PROPERTY(bool MatchByte READ MatchByte WRITE SetMatchByte)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QDateTime StartDate READ StartDate WRITE SetStartDate)
    Q_PROPERTY(QDateTime EndDate READ EndDate WRITE SetEndDate)
    Q_PROPERTY(QDateTime StartTime READ StartTime WRITE SetStartTime)
    Q_PROPERTY(QDateTime EndTime READ EndTime WRITE SetEndTime)
    Q_PROPERTY(bool HasStartDate READ HasStartDate WRITE SetHasStartDate)
    Q_PROPERTY(bool HasEndDate READ HasEndDate WRITE SetHasEndDate)
    Q_PROPERTY(bool HasStartTime READ HasStartTime WRITE SetHasStartTime)
    Q_PROPERTY(bool HasEndTime READ HasEndTime WRITE SetHasEndTime)
    Q_PROPERTY(bool LinkReport READ LinkReport WRITE SetLinkReport)
    Q_PROPERTY(qint32 SearchType READ SearchType WRITE SetSearchType)
    Q_PROPERTY(qint32 Highlight READ Highlight WRITE SetHighlight)
    Q_PROPERTY(bool KeepVisible READ KeepVisible WRITE SetKeepVisible)
    Q_PROPERTY(bool SkipIfIdentical READ SkipIfIdentical WRITE SetSkipIfIdentical)
    Q_PROPERTY(bool AcceptRevisions READ AcceptRevisions WRITE SetAcceptRevisions)
    Q_PROPERTY(QString RestartFileName READ RestartFileName WRITE SetRestartFileName)
    Q_PROPERTY(bool DisableAddins READ DisableAddins WRITE SetDisableAddins)
    Q_PROPERTY(bool PreventOverlap READ PreventOverlap WRITE SetPreventOverlap)
    Q_PROPERTY(qint32 ReplaceHighlightColor READ ReplaceHighlightColor WRITE SetReplaceHighlightColor)
    Q_PROPERTY(bool RetainLastAccess READ RetainLastAccess WRITE SetRetainLastAccess)

public:
    TOfficeBase(QObject* AOwner, const QString& ADefaultExt);

    // Day 0 of the date-time value: 30 December 1899, midnight.
    static QDateTime ZeroDateTime();

    bool AllowAlerts() const { return FAllowAlerts; }
    void SetAllowAlerts(bool AValue) { FAllowAlerts = AValue; }
    QString StartFolder() const { return FStartFolder; }
    void SetStartFolder(const QString& AValue);
    // The start folder as the file scan lists it: for a SharePoint address,
    // its UNC form, after a log-on to the library that remembers the log-on
    // (a failed log-on is only logged); any other folder as written
    // (sharepoint_start_folder.h). Called by the scan, in its thread.
    QString ActualStartFolder() const;
    QString DefaultFileType() const { return FDefaultFileType; }
    void SetDefaultFileType(const QString& AValue);
    QString FileType() const { return FFileType; }
    void SetFileType(const QString& AValue) { FFileType = AValue; }
    bool Search_Subdir() const { return FSearch_Subdir; }
    void SetSearch_Subdir(bool AValue) { FSearch_Subdir = AValue; }
    bool RetainFileDates() const { return FRetainFileDates; }
    void SetRetainFileDates(bool AValue) { FRetainFileDates = AValue; }
    bool PasswordEncrypted() const { return FPasswordEncrypted; }
    void SetPasswordEncrypted(bool AValue) { FPasswordEncrypted = AValue; }
    QString Password() const { return FPassword; }
    void SetPassword(const QString& AValue) { FPassword = AValue; }
    QString UnprotectPassword() const { return FUnprotectPassword; }
    void SetUnprotectPassword(const QString& AValue) { FUnprotectPassword = AValue; }
    // The password of the user named in the job's SharePoint addresses, for
    // runs where no log-on kept for the user has one (no Secret Service).
    QString SharePointPassword() const { return FSharePointPassword; }
    void SetSharePointPassword(const QString& AValue) { FSharePointPassword = AValue; }
    bool CheckFromFile() const { return FCheckFromFile; }
    void SetCheckFromFile(bool AValue) { FCheckFromFile = AValue; }
    QString EditFromFileName() const { return FEditFromFileName; }
    void SetEditFromFileName(const QString& AValue) { FEditFromFileName = AValue; }
    QString ListFileName() const { return FListFileName; }
    void SetListFileName(const QString& AValue) { FListFileName = AValue; }
    // True exactly when FileMode is 0; writing True sets FileMode 0, False 1.
    bool ScanForFiles() const { return FFileMode == 0; }
    void SetScanForFiles(bool AValue) { FFileMode = AValue ? 0 : 1; }
    bool Backup() const { return FBackup; }
    void SetBackup(bool AValue) { FBackup = AValue; }
    QString ISOName() const { return FISOName; }
    void SetISOName(const QString& AValue) { FISOName = AValue; }
    QString ISOIncrement() const { return FISOIncrement; }
    void SetISOIncrement(const QString& AValue) { FISOIncrement = AValue; }
    qint32 RestartDocCount() const { return FRestartDocCount; }
    void SetRestartDocCount(qint32 AValue) { FRestartDocCount = AValue; }
    qint32 AppVersion() const { return FAppVersion; }
    void SetAppVersion(qint32 AValue) { FAppVersion = AValue; }
    qint32 AutoKillSeconds() const { return FAutoKillSeconds; }
    void SetAutoKillSeconds(qint32 AValue) { FAutoKillSeconds = AValue; }
    QString ExeLocation() const { return FExeLocation; }
    void SetExeLocation(const QString& AValue) { FExeLocation = AValue; }
    QString ListOfFiles() const { return FListOfFiles; }
    void SetListOfFiles(const QString& AValue) { FListOfFiles = AValue; }
    qint32 FileMode() const { return FFileMode; }
    void SetFileMode(qint32 AValue) { FFileMode = AValue; }
    qint32 Ranges() const { return FRanges; }
    void SetRanges(qint32 AValue) { FRanges = AValue; }
    bool Match_Case() const { return FMatch_Case; }
    void SetMatch_Case(bool AValue) { FMatch_Case = AValue; }
    bool Whole_Word() const { return FWhole_Word; }
    void SetWhole_Word(bool AValue) { FWhole_Word = AValue; }
    bool LongestFirst() const { return FLongestFirst; }
    void SetLongestFirst(bool AValue) { FLongestFirst = AValue; }
    bool Prompt() const { return FPrompt; }
    void SetPrompt(bool AValue) { FPrompt = AValue; }
    bool MatchByte() const { return FMatchByte; }
    void SetMatchByte(bool AValue) { FMatchByte = AValue; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    QDateTime StartDate() const { return FStartDate; }
    void SetStartDate(const QDateTime& AValue) { FStartDate = AValue; }
    QDateTime EndDate() const { return FEndDate; }
    void SetEndDate(const QDateTime& AValue) { FEndDate = AValue; }
    QDateTime StartTime() const { return FStartTime; }
    void SetStartTime(const QDateTime& AValue) { FStartTime = AValue; }
    QDateTime EndTime() const { return FEndTime; }
    void SetEndTime(const QDateTime& AValue) { FEndTime = AValue; }
    bool HasStartDate() const { return FHasStartDate; }
    void SetHasStartDate(bool AValue) { FHasStartDate = AValue; }
    bool HasEndDate() const { return FHasEndDate; }
    void SetHasEndDate(bool AValue) { FHasEndDate = AValue; }
    bool HasStartTime() const { return FHasStartTime; }
    void SetHasStartTime(bool AValue) { FHasStartTime = AValue; }
    bool HasEndTime() const { return FHasEndTime; }
    void SetHasEndTime(bool AValue) { FHasEndTime = AValue; }
    bool LinkReport() const { return FLinkReport; }
    void SetLinkReport(bool AValue) { FLinkReport = AValue; }
    qint32 SearchType() const { return FSearchType; }
    void SetSearchType(qint32 AValue) { FSearchType = AValue; }
    qint32 Highlight() const { return FHighlight; }
    void SetHighlight(qint32 AValue) { FHighlight = AValue; }
    bool KeepVisible() const { return FKeepVisible; }
    void SetKeepVisible(bool AValue) { FKeepVisible = AValue; }
    bool SkipIfIdentical() const { return FSkipIfIdentical; }
    void SetSkipIfIdentical(bool AValue) { FSkipIfIdentical = AValue; }
    bool AcceptRevisions() const { return FAcceptRevisions; }
    void SetAcceptRevisions(bool AValue) { FAcceptRevisions = AValue; }
    QString RestartFileName() const { return FRestartFileName; }
    void SetRestartFileName(const QString& AValue);
    bool DisableAddins() const { return FDisableAddins; }
    void SetDisableAddins(bool AValue) { FDisableAddins = AValue; }
    bool PreventOverlap() const { return FPreventOverlap; }
    void SetPreventOverlap(bool AValue) { FPreventOverlap = AValue; }
    qint32 ReplaceHighlightColor() const { return FReplaceHighlightColor; }
    void SetReplaceHighlightColor(qint32 AValue) { FReplaceHighlightColor = AValue; }
    bool RetainLastAccess() const { return FRetainLastAccess; }
    void SetRetainLastAccess(bool AValue) { FRetainLastAccess = AValue; }

    // Not stored: the job only searches and makes no replacement.
    bool justfind = false;

    // Whether to save a document Word reports unchanged.
    virtual bool forceSaveChecked() const { return false; }

    static QString str(int i);

    // Checks the options before a job runs (job_validation_options.cpp):
    // shows the error and aborts silently when the job cannot run, raises an
    // Exception for an http start folder that is no SharePoint address.
    void validate(bool interactive) override;

    // The longest find text Word searches.
    static constexpr qsizetype MaxWordFindLength = 255;
    // A Word wildcard phrase of at most MaxWordFindLength characters for a
    // longer find text: its start, "*", and its end (the last word, up to 10
    // characters, and the trailing blanks), with Word's wildcard characters
    // escaped (make_wildcard.cpp). A find text that is a wildcard phrase
    // already (`wildcards`) keeps its own wildcards: it is cut only between
    // whole units and outside groups ("^^" is a literal caret). The phrase
    // is empty when it would keep no start or no end: "*" at either side
    // finds everything up to or after the rest (a line that is one long
    // group, begins with one, or whose "(" is never closed; a text whose
    // trailing blanks alone fill the limit).
    // A text searched as it stands (not `wildcards`) keeps its meaning: its
    // normal-search codes become wildcard codes for the same characters, or
    // wildcards that find at least what they find ("^?" becomes "?"); without
    // `matchCase` each letter becomes the set of its cases; with
    // `wholeWord`, a text of letters and digits is kept between "<" and ">".
    // What such a phrase finds besides is for the check of the whole line
    // (TFullLineCheck).
    static QString make_wildcard(const QString& search_box, bool wildcards = false, bool matchCase = true,
                                 bool wholeWord = false);

    QString EncodeXmlPropertyValue(const TSerializableObjectProperty* AProperty, const QString& AValue) const override;
    QString DecodeXmlPropertyValue(const TSerializableObjectProperty* AProperty, const QString& AValue) const override;

    // Loads as the base does; a file that holds a SharePoint password (an
    // earlier version wrote it) is said once per run in the log.
    void loadFromFile(const QString& AFileName) override;

protected:
    void clearBeforeLoad() override;
    // The options of a settings file of an older version (legacy_xml_header.cpp).
    void loadXMLHeader(const XmlDocument& ADoc) override;

private:
    bool FAllowAlerts = false;
    QString FStartFolder;
    QString FDefaultFileType;
    QString FFileType;
    bool FSearch_Subdir = false;
    bool FRetainFileDates = false;
    bool FPasswordEncrypted = false;
    QString FPassword;
    QString FUnprotectPassword;
    QString FSharePointPassword;
    bool FCheckFromFile = false;
    QString FEditFromFileName;
    QString FListFileName;
    bool FBackup = false;
    QString FISOName;
    QString FISOIncrement;
    qint32 FRestartDocCount = 0;
    qint32 FAppVersion = 0;
    qint32 FAutoKillSeconds = 0;
    QString FExeLocation;
    QString FListOfFiles;
    qint32 FFileMode = 0;
    qint32 FRanges = 0;
    bool FMatch_Case = false;
    bool FWhole_Word = false;
    bool FLongestFirst = false;
    bool FPrompt = false;
    bool FMatchByte = false;
    bool FReadOnly = false;
    QDateTime FStartDate = ZeroDateTime();
    QDateTime FEndDate = ZeroDateTime();
    QDateTime FStartTime = ZeroDateTime();
    QDateTime FEndTime = ZeroDateTime();
    bool FHasStartDate = false;
    bool FHasEndDate = false;
    bool FHasStartTime = false;
    bool FHasEndTime = false;
    bool FLinkReport = false;
    qint32 FSearchType = 0;
    qint32 FHighlight = 0;
    bool FKeepVisible = false;
    bool FSkipIfIdentical = false;
    bool FAcceptRevisions = false;
    QString FRestartFileName;
    bool FDisableAddins = false;
    bool FPreventOverlap = false;
    qint32 FReplaceHighlightColor = 0;
    bool FRetainLastAccess = false;
};

// The trace text of a Word story type (1 to 17); "Unknown story type: <n>"
// for any other number.
QString storyTypeName(int AStoryType);

} // namespace scribane
