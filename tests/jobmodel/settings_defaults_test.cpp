// A new settings object: every published property with its stored name and
// default, and the setters with side effects.

#include "settings_fixture.h"

#include "foundation/logging/csv_log.h"
#include "jobmodel/name_table.h"
#include "jobmodel/sharepoint_start_folder.h"
#include "persistence/type_info.h"

namespace scribane::testing {
namespace {

using SettingsDefaults = SettingsTest;

// A published property, the element name it is stored under and its expected default.
struct DefaultRow {
    const char* property;
    const char* element;
    QVariant value; // null: see the test
};

TEST_F(SettingsDefaults, NewSettingsMatchTheTableOfDefaults)
{
    // All four date and time properties default to the date-time for day 0.
    const QVariant zeroDate = DaysToDateTime(0);
    // Row i is checked against AllProperty(i), so the order here must follow the published order.
    // LogLevel and SearchLines have no value in the table; they are checked after the loop.
    const DefaultRow rows[] = {
        {"Version", "Version", 0},
        {"LogLevel", "LogLevel", QVariant()},
        {"AllowAlerts", "AllowAlerts", false},
        {"StartFolder", "StartFolder", TRegistration::myDocuments()},
        {"DefaultFileType", "DefaultFileType", "*.doc*"},
        {"FileType", "FileType", "*.doc*"},
        {"Search_Subdir", "IncludeSubdirs", true},
        {"RetainFileDates", "RetainFileDates", false},
        {"PasswordEncrypted", "PasswordEncrypted", false},
        {"Password", "Password", ""},
        {"UnprotectPassword", "UnprotectPassword", ""},
        {"SharePointPassword", "SharePointPassword", ""},
        {"CheckFromFile", "CheckFromFile", false},
        {"EditFromFileName", "FromFilename", ""},
        {"ListFileName", "ListFileName", ""},
        {"ScanForFiles", "ScanForFiles", true},
        {"Backup", "Backup", true},
        {"ISOName", "ISOName", ""},
        {"ISOIncrement", "ISOIncrement", "0.1"},
        {"RestartDocCount", "RestartDocCount", 100},
        {"AppVersion", "AppVersion", 0},
        {"AutoKillSeconds", "AutoKillSeconds", 0},
        {"ExeLocation", "ExeLocation", ""},
        {"ListOfFiles", "ListOfFiles", ""},
        {"FileMode", "FileMode", 0},
        {"Ranges", "Ranges", 7},
        {"Match_Case", "MatchCase", true},
        {"Whole_Word", "WholeWord", false},
        {"LongestFirst", "LongestFirst", false},
        {"Prompt", "Prompt", false},
        {"MatchByte", "MatchByte", false},
        {"ReadOnly", "ReadOnly", false},
        {"StartDate", "StartDate", zeroDate},
        {"EndDate", "EndDate", zeroDate},
        {"StartTime", "StartTime", zeroDate},
        {"EndTime", "EndTime", zeroDate},
        {"HasStartDate", "HasStartDate", false},
        {"HasEndDate", "HasEndDate", false},
        {"HasStartTime", "HasStartTime", false},
        {"HasEndTime", "HasEndTime", false},
        {"LinkReport", "LinkReport", false},
        {"SearchType", "SearchType", 0},
        {"Highlight", "Highlight", 0},
        {"KeepVisible", "KeepVisible", false},
        {"SkipIfIdentical", "SkipIfIdentical", true},
        {"AcceptRevisions", "AcceptRevisions", false},
        {"RestartFileName", "RestartFileName", ""},
        {"DisableAddins", "DisableAddins", true},
        {"PreventOverlap", "PreventOverlap", false},
        {"ReplaceHighlightColor", "ReplaceHighlightColor", 65535},
        {"RetainLastAccess", "RetainLastAccess", false},
        {"SearchLines", "SearchLines", QVariant()},
        {"FilterFileName", "FilterFileName", ""},
        {"InsideFieldCodes", "InsideFieldCodes", false},
        {"FirstOnly", "FirstOnly", false},
        {"ForceSave", "ForceSave", false},
        {"UpdateFieldCodes", "UpdateFieldCodes", false},
        {"ReadOnlyRecommend", "ReadOnlyRecommend", 0},
    };
    // The table length is checked at compile time; the ASSERT below checks the object's own
    // property count.
    static_assert(std::size(rows) == 58);

    // Setting the process level before constructing shows that the constructor leaves it alone and
    // that LogLevel reads it.
    SetGlobalLogLevel(llDebug);
    auto settings = create<TSettings>();
    ASSERT_EQ(settings->AllPropertyCount(), 58);
    for (int i = 0; i < 58; ++i) {
        const DefaultRow& row = rows[i];
        SCOPED_TRACE(row.property);
        const TSerializableObjectProperty* record = settings->AllProperty(i);
        EXPECT_EQ(record->Name, QLatin1String(row.property));
        EXPECT_EQ(settings->GetPropertyPersistName(record), QLatin1String(row.element));
        // Rows with a null value are skipped here and checked separately below.
        if (row.value.isValid()) {
            EXPECT_EQ(settings->property(row.property), row.value);
        }
    }
    // Making a settings object leaves the level the user chose.
    EXPECT_EQ(GetGlobalLogLevel(), llDebug);
    // The LogLevel property reports the process-wide level, llDebug, rather than a value of its
    // own.
    EXPECT_EQ(static_cast<int>(settings->LogLevel()), static_cast<int>(llDebug));
    ASSERT_NE(settings->SearchLines(), nullptr);
    EXPECT_EQ(settings->SearchLines()->Count(), 0);
    // The line list of new settings does not own its lines; a clone's list does.
    EXPECT_FALSE(settings->SearchLines()->OwnsObjects());
    EXPECT_EQ(settings->CurrentFileName(), QString());
    // Besides the published properties, new settings have the ".SBJ" extension, their application
    // id, an allowed-ranges mask of 16280 and justfind off.
    EXPECT_EQ(settings->defaultExt(), QStringLiteral(".SBJ"));
    EXPECT_EQ(settings->CurrentApplicationID(), qvaScribane);
    EXPECT_EQ(settings->ourPatternsAllowedRanges(), 16280);
    EXPECT_FALSE(settings->justfind);
}

TEST_F(SettingsDefaults, Setters)
{
    auto settings = create<TSettings>();
    // An empty default file type becomes "*.*", and the default value reported for FileType
    // follows it.
    settings->SetDefaultFileType(QString());
    EXPECT_EQ(settings->DefaultFileType(), QStringLiteral("*.*"));
    EXPECT_EQ(settings->GetDefaultPropertyValue(settings->PropInfoByName("FileType"), QString()).toString(),
              QStringLiteral("*.*"));

    // FileMode and ScanForFiles are kept in step. Mode 2 turns scanning off, setting ScanForFiles
    // false makes the mode 1, and setting it true makes the mode 0.
    settings->SetFileMode(2);
    EXPECT_FALSE(settings->ScanForFiles());
    settings->SetScanForFiles(false);
    EXPECT_EQ(settings->FileMode(), 1);
    settings->SetScanForFiles(true);
    EXPECT_EQ(settings->FileMode(), 0);

    // Whitespace, tabs included, is trimmed from both ends of the restart file name; the inner
    // space stays.
    settings->SetRestartFileName(QStringLiteral("  /docs/a b.docx \t"));
    EXPECT_EQ(settings->RestartFileName(), QStringLiteral("/docs/a b.docx"));

    // A folder that is not there now stays as written.
    const QString missing = root + QStringLiteral("not/mounted/yet");
    // The setter does not check that the folder exists and does not change it.
    settings->SetStartFolder(missing);
    EXPECT_EQ(settings->StartFolder(), missing);
    // An address is stored exactly as written.
    settings->SetStartFolder(QStringLiteral("https://example.com/sites/docs/Shared Documents"));
    EXPECT_EQ(settings->StartFolder(), QStringLiteral("https://example.com/sites/docs/Shared Documents"));

    // SetForceSave is reflected by forceSaveChecked().
    settings->SetForceSave(true);
    EXPECT_TRUE(settings->forceSaveChecked());
}

// The folder the scan lists: the installed answer for a start folder it
// knows (a SharePoint address), the start folder as written otherwise and
// when nothing is installed.
TEST_F(SettingsDefaults, TheActualStartFolderIsTheInstalledAnswerOrTheStartFolder)
{
    auto settings = create<TSettings>();
    const QString library =
        QStringLiteral("https://ann@example.com/sites/docs/Shared Documents/\u0414\u043e\u0433 \u4e2d/");
    const QString local = root + QStringLiteral("Ordner mit \u00e9 \u4e2d/");
    // The hook is cleared first and the old one kept, to be put back at the end. With no hook
    // installed, ActualStartFolder returns the start folder unchanged.
    const TSharePointStartFolderHook previous = SetSharePointStartFolderHook({});

    settings->SetStartFolder(library);
    EXPECT_EQ(settings->ActualStartFolder(), library);

    QStringList asked;
    // The hook records every folder it is asked about. It answers only for the library address and
    // returns nullopt for anything else, which leaves the start folder as written.
    SetSharePointStartFolderHook([&asked, library](const QString& folder) -> std::optional<QString> {
        asked << folder;
        if (folder == library)
            return QStringLiteral("\\\\example.com@SSL\\sites\\docs\\Shared%20Documents\\");
        return std::nullopt;
    });
    EXPECT_EQ(settings->ActualStartFolder(), QStringLiteral("\\\\example.com@SSL\\sites\\docs\\Shared%20Documents\\"));
    settings->SetStartFolder(local);
    EXPECT_EQ(settings->ActualStartFolder(), local);
    // Each call asked the hook once, with the folder in force at that moment, so nothing is cached
    // between calls.
    EXPECT_EQ(asked, QStringList({library, local}));
    // Asking changes no option.
    EXPECT_EQ(settings->StartFolder(), local);

    // Puts the earlier hook back so that later tests see it.
    SetSharePointStartFolderHook(previous);
}

// SetLogLevel changes the process-wide level, and cloning the settings leaves that level as it is.
TEST_F(SettingsDefaults, WritingTheLogLevelSetsTheProcessLevel)
{
    auto settings = create<TSettings>();
    settings->SetLogLevel(TSettingsBase::llWarn);
    EXPECT_EQ(GetGlobalLogLevel(), llWarn);
    auto clone = settings->Clone(false);
    EXPECT_EQ(GetGlobalLogLevel(), llWarn);
}

// Each level written sets the CSV log threshold from this table. Debug maps to lvNone and None
// maps to lvLogNothing, so the names do not line up one to one.
TEST_F(SettingsDefaults, WritingTheLogLevelSetsTheCsvLogsThreshold)
{
    SetCsvLogThreshold(lvNone);
    auto settings = create<TSettings>();
    EXPECT_EQ(CsvLogThreshold(), lvNone) << "constructing sets nothing";
    const std::pair<TSettingsBase::TLogLevelName, TLevels> table[] = {
        {TSettingsBase::llError, lvError},
        {TSettingsBase::llNone, lvLogNothing},
        {TSettingsBase::llWarn, lvWarning},
        {TSettingsBase::llDebug, lvNone},
        {TSettingsBase::llInfo, lvInfo},
    };
    for (const auto& [level, threshold] : table) {
        settings->SetLogLevel(level);
        EXPECT_EQ(CsvLogThreshold(), threshold) << static_cast<int>(level);
    }
    // The level in force written again still sets the threshold.
    SetCsvLogThreshold(lvNone);
    settings->SetLogLevel(TSettingsBase::llInfo);
    EXPECT_EQ(CsvLogThreshold(), lvInfo);
    // Leaves the threshold at lvNone for later tests.
    SetCsvLogThreshold(lvNone);
}

// TSettings::str and a lookup of the class by name return the same entries. Indexes outside the
// table raise Exception with the text "Invalid str(n)".
TEST_F(SettingsDefaults, NameTable)
{
    struct Row {
        int index;
        const char* name;
    };
    const Row rows[] = {{0, "SOFTWARE\\Quorvel\\Scribane"}, {1, "RunelastFilter"}, {2, "StartFolder"},
                        {5, "IncludeSubdirs"}, {16, "RecentFiles"}, {21, "FileType"}, {25, "FromFilename"},
                        {29, "ListFilename"}, {36, "FindWhat"}, {38, "SearchLine"}, {60, "ReadOnlyRecommend"},
                        {80, "skipIfIdentical"}, {83, "PasswordEncrypted"}, {95, "HasEndTime"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(TSettings::str(row.index), QLatin1String(row.name));
        EXPECT_EQ(NameTableEntry(FindClass(QStringLiteral("TSettings")), row.index), QLatin1String(row.name));
    }
    // 3 falls between the valid entries 2 and 5, so the table has gaps; -1 and 99 lie outside it.
    for (int invalid : {-1, 3, 99}) {
        try {
            TSettings::str(invalid);
            ADD_FAILURE() << invalid;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid str(%1)").arg(invalid));
        }
    }
    // Entries of the settings class, not of the base.
    EXPECT_THROW(TSettingsBase::str(0), EInvalidNameTableIndex);
}

// A known story type gives its constant name and description. Any other number, 0 and negatives
// included, gives "Unknown story type:" followed by that number.
TEST(StoryTypeName, KnownAndUnknownTypes)
{
    EXPECT_EQ(storyTypeName(1), QStringLiteral("wdMainTextStory - Main text story."));
    EXPECT_EQ(storyTypeName(17),
              QStringLiteral("wdEndnoteContinuationNoticeStory - Endnote continuation notice story."));
    EXPECT_EQ(storyTypeName(0), QStringLiteral("Unknown story type: 0"));
    EXPECT_EQ(storyTypeName(-4), QStringLiteral("Unknown story type: -4"));
}

} // namespace
} // namespace scribane::testing
