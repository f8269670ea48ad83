/*
 * Gives the job-options layer its behaviour. The constructor seeds default values and the stored
 * names of four properties. A few setters normalise their values. Loading resets the password
 * state and warns once about a stored SharePoint password. The XML value hooks encipher passwords
 * on writing and decipher them on reading only when the file says they are enciphered. str answers
 * this class's numbered names and passes any other index to TSettingsBase, and storyTypeName turns
 * a story number into trace text.
 */
#include "jobmodel/office_base.h"

#include "foundation/context/registration.h"
#include "foundation/logging/logging.h"
#include "foundation/text/secret_text.h"
#include "jobmodel/name_table.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings_cipher.h"
#include "jobmodel/sharepoint_start_folder.h"
#include "persistence/type_info.h"

#include <atomic>

namespace scribane {

namespace {

// A null property matches nothing; names compare without regard to case, so "password" also
// matches.
bool isProperty(const TSerializableObjectProperty* AProperty, const char* AName)
{
    return AProperty && AProperty->Name.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0;
}

// The three properties whose values are stored enciphered.
bool isPassword(const TSerializableObjectProperty* AProperty)
{
    return isProperty(AProperty, "Password") || isProperty(AProperty, "UnprotectPassword") ||
           isProperty(AProperty, "SharePointPassword");
}

} // namespace

TOfficeBase::TOfficeBase(QObject* AOwner, const QString& ADefaultExt)
    : TSettingsBase(AOwner, ADefaultExt)
{
    SetDefaultPropertyValue(QStringLiteral("StartFolder"), TRegistration::myDocuments());
    SetDefaultPropertyValue(QStringLiteral("FileType"), QStringLiteral("*.*"));
    SetDefaultPropertyValue(QStringLiteral("Search_Subdir"), true);
    // ScanForFiles and FileMode share FFileMode, so these two defaults agree: ScanForFiles true is
    // FileMode 0.
    SetDefaultPropertyValue(QStringLiteral("ScanForFiles"), true);
    SetDefaultPropertyValue(QStringLiteral("FileMode"), 0);
    SetDefaultPropertyValue(QStringLiteral("Backup"), true);
    SetDefaultPropertyValue(QStringLiteral("ISOIncrement"), QStringLiteral("0.1"));
    SetDefaultPropertyValue(QStringLiteral("RestartDocCount"), 100);
    SetDefaultPropertyValue(QStringLiteral("Ranges"), 0);
    SetDefaultPropertyValue(QStringLiteral("SkipIfIdentical"), true);
    SetDefaultPropertyValue(QStringLiteral("DisableAddins"), true);
    SetDefaultPropertyValue(QStringLiteral("ReplaceHighlightColor"), DefaultReplaceHighlightColor);
    // Each property is stored under its table name, e.g. Search_Subdir is written as str(5),
    // "IncludeSubdirs".
    SetPersistName(QStringLiteral("Search_Subdir"), str(5));
    SetPersistName(QStringLiteral("EditFromFileName"), str(25));
    SetPersistName(QStringLiteral("Match_Case"), str(8));
    SetPersistName(QStringLiteral("Whole_Word"), str(11));
}

QDateTime TOfficeBase::ZeroDateTime()
{
    // The value every date and time field starts from.
    return DaysToDateTime(0);
}

void TOfficeBase::SetStartFolder(const QString& AValue)
{
    // Kept as written: a folder that is missing or not mounted now may be
    // there when the job runs, and replacing it would process other documents.
    FStartFolder = AValue;
}

QString TOfficeBase::ActualStartFolder() const
{
    // With no SharePoint form for the folder, the folder is returned as written.
    return SharePointStartFolder(FStartFolder).value_or(FStartFolder);
}

void TOfficeBase::SetDefaultFileType(const QString& AValue)
{
    // An empty value falls back to "*.*", and the FileType default follows it, so
    // SetDefaultFileType("") leaves both at "*.*".
    FDefaultFileType = AValue.isEmpty() ? QStringLiteral("*.*") : AValue;
    SetDefaultPropertyValue(QStringLiteral("FileType"), FDefaultFileType);
}

void TOfficeBase::SetRestartFileName(const QString& AValue)
{
    // Surrounding blanks are dropped, e.g. "  restart.txt " is kept as "restart.txt".
    FRestartFileName = AValue.trimmed();
}

void TOfficeBase::loadFromFile(const QString& AFileName)
{
    TSettingsBase::loadFromFile(AFileName);
    static std::atomic<bool> said{false};
    // The emptiness test comes first, so a file without the password leaves the flag unset.
    // exchange returns the earlier value, so only the first such file, across all instances, is
    // logged.
    if (FSharePointPassword.isEmpty() || said.exchange(true))
        return;
    DefaultLogger()->logWarning(
        QStringLiteral("The settings file %s holds a SharePoint password (SharePointPassword). It is used for this "
                       "run, but settings files no longer keep it and it is left out when the file is saved. Move it: "
                       "log on once from the Files page's SharePoint button (the desktop's Secret Service keeps it), "
                       "or, where no Secret Service answers, put a line \"machine HOST login USER password "
                       "PASSWORD\" in ~/.netrc, readable by you alone (chmod 600 ~/.netrc)."),
        {CurrentFileName()});
}

void TOfficeBase::clearBeforeLoad()
{
    // The base clears first; these two fields are reset after it so that nothing from the previous
    // file survives.
    TSettingsBase::clearBeforeLoad();
    // Only a file that says so has enciphered passwords.
    FPasswordEncrypted = false;
    // Nor does a job's SharePoint password pass to the next file loaded.
    FSharePointPassword.clear();
}

QString TOfficeBase::EncodeXmlPropertyValue(const TSerializableObjectProperty* AProperty, const QString& AValue) const
{
    // Passwords are tested before the general path, so they are enciphered whole and not passed
    // through WithoutAddressPasswords.
    if (isPassword(AProperty))
        return EncipherSettingsPassword(AValue);
    // Every password written is enciphered, so the flag is always written true and a reload
    // deciphers them.
    if (isProperty(AProperty, "PasswordEncrypted"))
        return QStringLiteral("True");
    // An address keeps its user name but not its password (the log-on
    // remembers that), so no settings file holds one in the clear.
    return TSettingsBase::EncodeXmlPropertyValue(AProperty, WithoutAddressPasswords(AValue));
}

QString TOfficeBase::DecodeXmlPropertyValue(const TSerializableObjectProperty* AProperty, const QString& AValue) const
{
    // FPasswordEncrypted is set only once the file's own PasswordEncrypted element has been read;
    // without it, the value is taken as it stands.
    if (isPassword(AProperty) && FPasswordEncrypted)
        return DecipherSettingsPassword(AValue);
    return TSettingsBase::DecodeXmlPropertyValue(AProperty, AValue);
}

QString TOfficeBase::str(int i)
{
    // Numbers not listed here are answered by TSettingsBase::str, which raises for an index no
    // class answers.
    switch (i) {
    case 2: return QStringLiteral("StartFolder");
    case 5: return QStringLiteral("IncludeSubdirs");
    case 8: return QStringLiteral("MatchCase");
    case 11: return QStringLiteral("WholeWord");
    case 12: return QStringLiteral("SearchType");
    case 14: return QStringLiteral("LookInType");
    case 22: return QStringLiteral("RetainFileDates");
    case 23: return QStringLiteral("Ranges");
    case 24: return QStringLiteral("Password");
    case 25: return QStringLiteral("FromFilename");
    case 26: return QStringLiteral("CheckFromFile");
    case 29: return QStringLiteral("ListFilename");
    case 30: return QStringLiteral("ScanForFiles");
    case 31: return QStringLiteral("Backup");
    case 33: return QStringLiteral("UnprotectPassword");
    case 36: return QStringLiteral("FindWhat");
    case 37: return QStringLiteral("ReplaceWith");
    case 39: return QStringLiteral("ISOName");
    case 40: return QStringLiteral("ISOIncrement");
    case 41: return QStringLiteral("RestartDocCount");
    case 42: return QStringLiteral("AllowAlerts");
    case 43: return QStringLiteral("AppVersion");
    case 44: return QStringLiteral("AutoKillSeconds");
    case 45: return QStringLiteral("ExeLocation");
    case 46: return QStringLiteral("ListOfFiles");
    case 47: return QStringLiteral("FileMode");
    case 48: return QStringLiteral("LongestFirst");
    case 70: return QStringLiteral("Prompt");
    case 74: return QStringLiteral("MatchByte");
    case 75: return QStringLiteral("ReadOnly");
    case 76: return QStringLiteral("Highlight");
    case 77: return QStringLiteral("LinkReport");
    case 79: return QStringLiteral("KeepVisible");
    case 80: return QStringLiteral("skipIfIdentical");
    case 81: return QStringLiteral("acceptRevisions");
    case 82: return QStringLiteral("restartFilename");
    case 84: return QStringLiteral("disableAddins");
    case 85: return QStringLiteral("preventOverlap");
    case 86: return QStringLiteral("replaceHighlightColor");
    case 87: return QStringLiteral("RetainLastAccess");
    case 88: return QStringLiteral("StartDate");
    case 89: return QStringLiteral("StartTime");
    case 90: return QStringLiteral("EndDate");
    case 91: return QStringLiteral("EndTime");
    case 92: return QStringLiteral("HasStartDate");
    case 93: return QStringLiteral("HasStartTime");
    case 94: return QStringLiteral("HasEndDate");
    case 95: return QStringLiteral("HasEndTime");
    default: return TSettingsBase::str(i);
    }
}

QString storyTypeName(int AStoryType)
{
    // Seventeen entries, in story-type order from 1.
    static const char* const names[] = {
        "wdMainTextStory - Main text story.",
        "wdFootnotesStory - Footnotes story.",
        "wdEndnotesStory - Endnotes story.",
        "wdCommentsStory - Comments story.",
        "wdTextFrameStory - Text frame story.",
        "wdEvenPagesHeaderStory - Even pages header story.",
        "wdPrimaryHeaderStory - Primary header story.",
        "wdEvenPagesFooterStory - Even pages footer story.",
        "wdPrimaryFooterStory - Primary footer story.",
        "wdFirstPageHeaderStory - First page header story.",
        "wdFirstPageFooterStory - First page footer story.",
        "wdFootnoteSeparatorStory - Footnote separator story.",
        "wdFootnoteContinuationSeparatorStory - Footnote continuation separator story.",
        "wdFootnoteContinuationNoticeStory - Footnote continuation notice story.",
        "wdEndnoteSeparatorStory - Endnote separator story.",
        "wdEndnoteContinuationSeparatorStory - Endnote continuation separator story.",
        "wdEndnoteContinuationNoticeStory - Endnote continuation notice story.",
    };
    // A type maps to entry AStoryType - 1, e.g. 1 gives the first entry, while 0 or 18 give
    // "Unknown story type: 18".
    if (AStoryType >= 1 && AStoryType <= 17)
        return QString::fromLatin1(names[AStoryType - 1]);
    return QStringLiteral("Unknown story type: %1").arg(AStoryType);
}

} // namespace scribane
