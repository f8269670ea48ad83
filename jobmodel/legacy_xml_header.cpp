// Settings files of older versions in XML: one element per option, named by
// the settings classes' name table, under a root without UseRTTI="True", and
// one "SearchLine" element per search line. Each class reads its own options
// after its parent's; an option without an element gets the default named
// here, and a text that is no value of its type counts as absent.

#include "foundation/context/registration.h"
#include "jobmodel/legacy_url_password.h"
#include "jobmodel/legacy_xml_values.h"
#include "jobmodel/name_table.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "jobmodel/settings_cipher.h"
#include "persistence/xml_document.h"

namespace scribane {

namespace {

// The typed readers over the root element, with the element names of the
// object's class.
class LegacyOptions {
public:
    LegacyOptions(const TSettingsBase& ASettings, const XmlDocument& ADoc)
        : FClass(ASettings.ClassType())
        , FRoot(ADoc.root())
    {
    }

    QString name(int AIndex) const { return NameTableEntry(FClass, AIndex); }
    QString text(int AIndex, const QString& ADefault = {}) const { return ReadLegacyText(FRoot, name(AIndex), ADefault); }
    bool boolean(int AIndex, bool ADefault) const { return ReadLegacyBool(FRoot, name(AIndex), ADefault); }
    int integer(int AIndex, int ADefault) const { return ReadLegacyInteger(FRoot, name(AIndex), ADefault); }
    QDateTime dateTime(int AIndex) const
    {
        return ReadLegacyDateTime(FRoot, name(AIndex), TOfficeBase::ZeroDateTime());
    }
    const XmlNode* root() const { return FRoot; }

private:
    const TClassInfo* FClass;
    const XmlNode* FRoot;
};

} // namespace

void TSettingsBase::loadXMLHeader(const XmlDocument& ADoc)
{
    SetVersion(ReadLegacyInteger(ADoc.root(), QStringLiteral("Version"), 0));
}

void TOfficeBase::loadXMLHeader(const XmlDocument& ADoc)
{
    TSettingsBase::loadXMLHeader(ADoc);
    const LegacyOptions in(*this, ADoc);

    SetStartFolder(TakeLegacyUrlPassword(in.text(2, TRegistration::myDocuments())));
    if (DefaultFileType().isEmpty())
        SetDefaultFileType(QStringLiteral("*.*"));
    SetFileType(in.text(21, DefaultFileType()));
    SetSearch_Subdir(in.boolean(5, true));
    SetRetainFileDates(in.boolean(22, false));
    SetPassword(in.text(24));
    SetUnprotectPassword(in.text(33));
    // The file's own flag says whether both are enciphered; the object's
    // PasswordEncrypted is not taken from it.
    if (in.boolean(83, false)) {
        SetPassword(DecipherSettingsPassword(Password()));
        SetUnprotectPassword(DecipherSettingsPassword(UnprotectPassword()));
    }
    const bool scanForFiles = in.boolean(30, true);
    SetFileMode(in.integer(47, scanForFiles ? 0 : 1));
    SetCheckFromFile(in.boolean(26, false));
    SetEditFromFileName(in.text(25));
    SetListFileName(in.text(29));
    SetListOfFiles(TakeLegacyUrlPasswords(in.text(46)));
    SetBackup(in.boolean(31, true));
    SetISOName(in.text(39));
    SetISOIncrement(in.text(40, QStringLiteral("0.1")));
    SetRestartDocCount(in.integer(41, 100));
    SetAllowAlerts(in.boolean(42, false));
    SetAppVersion(in.integer(43, 0));
    SetAutoKillSeconds(in.integer(44, 0));
    SetExeLocation(in.text(45));
    const int lookInType = in.integer(14, 0);
    SetRanges(in.integer(23, static_cast<int>(1u << (static_cast<unsigned>(lookInType) % 32))));
    SetMatch_Case(in.boolean(8, false));
    SetWhole_Word(in.boolean(11, false));
    SetLongestFirst(in.boolean(48, false));
    SetSearchType(in.integer(12, 0));
    SetPrompt(in.boolean(70, false));
    SetMatchByte(in.boolean(74, false));
    SetReadOnly(in.boolean(75, false));
    SetHighlight(in.integer(76, 0));
    SetLinkReport(in.boolean(77, false));
    SetKeepVisible(in.boolean(79, false));
    SetSkipIfIdentical(in.boolean(80, true));
    SetAcceptRevisions(in.boolean(81, false));
    SetRestartFileName(in.text(82).trimmed());
    SetDisableAddins(in.boolean(84, true));
    SetPreventOverlap(in.boolean(85, false));
    SetReplaceHighlightColor(in.integer(86, DefaultReplaceHighlightColor));
    SetRetainLastAccess(in.boolean(87, false));
    SetStartDate(in.dateTime(88));
    SetHasStartDate(in.boolean(92, false));
    SetStartTime(in.dateTime(89));
    SetHasStartTime(in.boolean(93, false));
    SetEndDate(in.dateTime(90));
    SetHasEndDate(in.boolean(94, false));
    SetEndTime(in.dateTime(91));
    SetHasEndTime(in.boolean(95, false));
}

void TSettings::loadXMLHeader(const XmlDocument& ADoc)
{
    TSettingsBaseWithList::loadXMLHeader(ADoc);
    const LegacyOptions in(*this, ADoc);
    SetFilterFileName(in.text(1));
    SetMatch_Case(in.boolean(8, true));
    SetWhole_Word(in.boolean(11, false));
    // Again with this class's default: "LookInType" without "Ranges" gives 7.
    SetRanges(in.integer(23, 7));
    SetInsideFieldCodes(in.boolean(18, false));
    SetFirstOnly(in.boolean(50, false));
    SetForceSave(in.boolean(28, false));
    SetUpdateFieldCodes(in.boolean(51, false));
    SetReadOnlyRecommend(in.integer(60, 0));
}

void TSettings::DoNodeLoaded(const XmlNode* ANode)
{
    if (ANode->name() != NameTableEntry(ClassType(), 38))
        return;
    SearchLines()->AddObject(QString(), TSearchLine::createFromXML(ANode).release());
}

} // namespace scribane
