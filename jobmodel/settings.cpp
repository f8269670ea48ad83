/*
 * Sets up this program's job settings class and registers the job-model classes by name so a
 * settings file can rebuild them. The constructor records the file type and property defaults, str
 * answers this class's name-table indices, and RegisterJobModelClasses ties each settings class to
 * its own table.
 */
#include "jobmodel/settings.h"

#include "jobmodel/name_table.h"
#include "jobmodel/search_line.h"
#include "officedialogs/word_dialog_arguments.h"

namespace scribane {

TSettings::TSettings(QObject* AOwner, const QString& ADefaultExt)
    : TSettingsBaseWithList(AOwner, ADefaultExt)
{
    SetDefaultFileType(QStringLiteral("*.doc*"));
    SetDefaultPropertyValue(QStringLiteral("Match_Case"), true);
    // 7 sets bits 0, 1 and 2 (1 + 2 + 4): body, headers and footers.
    SetDefaultPropertyValue(QStringLiteral("Ranges"), 7);
}

QString TSettings::str(int i)
{
    switch (i) {
    case 0: return QStringLiteral("SOFTWARE\\Quorvel\\Scribane");
    case 1: return QStringLiteral("RunelastFilter");
    case 18: return QStringLiteral("FieldCodes");
    case 28: return QStringLiteral("ForceSave");
    case 50: return QStringLiteral("FirstOnly");
    case 51: return QStringLiteral("UpdateFieldCodes");
    case 60: return QStringLiteral("ReadOnlyRecommend");
    // Indices this class does not answer go to the parent class's table.
    default: return TSettingsBaseWithList::str(i);
    }
}

void RegisterJobModelClasses()
{
    // Each class is paired with its own str, so a class's table can answer indices that its
    // parents do not.
    RegisterNameTable(&TSettingsBase::staticMetaObject, &TSettingsBase::str);
    RegisterNameTable(&TOfficeBase::staticMetaObject, &TOfficeBase::str);
    RegisterNameTable(&TSettingsBaseWithList::staticMetaObject, &TSettingsBaseWithList::str);
    RegisterNameTable(&TSettings::staticMetaObject, &TSettings::str);
    RegisterClass<TSettings>();
    RegisterClass<TSearchLine>();
    // A line's formatting names these classes.
    officedialogs::RegisterWordDialogArguments();
}

} // namespace scribane
