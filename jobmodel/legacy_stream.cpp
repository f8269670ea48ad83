// Reading the binary component stream of the oldest settings files. Published
// properties of the settings object or of a line that the stream also holds
// are set by name; properties this program does not know are logged and
// skipped.

#include "jobmodel/legacy_stream.h"

#include "foundation/logging/logging.h"
#include "jobmodel/legacy_url_password.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"

namespace scribane {

using platform::TComponentHeader;
using platform::TReader;

namespace {

// One property of a component: the defined property ADefinedName through
// AReadData, a published property of the object by its value, anything else
// logged and skipped.
void readProperty(TReader& AReader, TSerializableObject& AObject, const QString& AName, const char* ADefinedName,
                  const std::function<void()>& AReadData)
{
    if (AName.compare(QLatin1String(ADefinedName), Qt::CaseInsensitive) == 0) {
        AReadData();
        return;
    }
    const TPropInfo* info =
        AObject.PropertyNames().contains(AName, Qt::CaseInsensitive) ? AObject.PropInfoByName(AName) : nullptr;
    if (info && info->Kind != tkClass && info->Kind != tkMethod && info->Kind != tkUnknown) {
        QVariant value = AReader.ReadSimpleValue();
        if (value.typeId() == QMetaType::QStringList)
            value = value.toStringList().join(QLatin1Char(','));
        SetPropValue(&AObject, *info, value);
        return;
    }
    DefaultLogger()->logWarning(QStringLiteral("The property %s of %s in the component stream is unknown and skipped"),
                                {AName, ShortClassName(&AObject)});
    AReader.SkipValue();
}

// The search type and look-in set of versions below 5, from the one search
// type they stored.
void mapOldSearchType(TSettings& ASettings, int AType)
{
    int ranges = DefaultLookInLocations;
    switch (AType) {
    case 0:
    case 1:
    case 2:
    case 3: break;
    case 4:
        AType = 0;
        ASettings.SetInsideFieldCodes(true);
        break;
    case 5:
        AType = 0;
        ranges = 15;
        break;
    case 6: AType = 0; break;
    default: ranges = 0; break;
    }
    ASettings.SetSearchType(AType);
    ASettings.SetRanges(ranges);
}

} // namespace

void TSettings::loadComponentStream(const QByteArray& AData)
{
    TReader reader(AData);
    TLegacyStreamContext context{reader};
    reader.ReadSignature();
    bool rootRead = false;
    // The root is this object, whatever class the stream names; it has no
    // child components.
    reader.ReadComponent([&](const TComponentHeader&) -> TReader::TPropertyReader {
        if (rootRead)
            return {};
        rootRead = true;
        return [&](const QString& name) { readProperty(reader, *this, name, "TSettings", [&] { readData(context); }); };
    });
}

void TSettings::readData(TLegacyStreamContext& AContext)
{
    TReader& in = AContext.reader;
    const int v = in.ReadInteger();
    AContext.version = v;
    SetVersion(v);
    SetFilterFileName(in.ReadString());
    SetStartFolder(TakeLegacyUrlPassword(in.ReadString()));

    if (v <= 5) {
        // One search line inside the settings data.
        const QString findText = in.ReadString();
        SetSearch_Subdir(in.ReadBoolean());
        const QString replacement = in.ReadString();
        SetMatch_Case(in.ReadBoolean());
        SetWhole_Word(in.ReadBoolean());
        const bool wordForms = in.ReadBoolean();
        const bool wildcards = in.ReadBoolean();
        const bool soundsLike = in.ReadBoolean();
        if (v >= 2)
            in.ReadBoolean();
        const bool glyphmatch = v >= 3 && in.ReadBoolean();
        SetFileType(v >= 3 ? in.ReadString() : QStringLiteral("*.doc*"));
        int searchType = wordForms ? 3 : wildcards ? 1 : soundsLike ? 2 : glyphmatch ? 4 : 0;
        if (v >= 4)
            searchType = in.ReadInteger();
        SetFirstOnly(false);
        if (v == 5) {
            SetRetainFileDates(in.ReadBoolean());
            SetSearchType(in.ReadInteger());
            SetRanges(in.ReadInteger());
            SetInsideFieldCodes(in.ReadBoolean());
        } else {
            SetRetainFileDates(false);
            SetInsideFieldCodes(false);
            mapOldSearchType(*this, searchType);
        }
        SetPassword(QString());
        auto line = TSearchLine::create2(findText, replacement, SearchType(), Ranges(), Match_Case(), Whole_Word(),
                                         MatchByte(), Highlight(), ReplaceHighlightColor(), Prompt(),
                                         InsideFieldCodes(), FirstOnly(), SkipIfIdentical(), QString(), QString());
        SearchLines()->AddObject(findText, line.release());
        SetCheckFromFile(false);
        SetLinkReport(false);
        SetForceSave(false);
        SetBackup(false);
        SetAllowAlerts(false);
        SetUpdateFieldCodes(true);
        SetAppVersion(0);
        SetReadOnlyRecommend(0);
        SetEditFromFileName(QString());
        SetUnprotectPassword(QString());
        SetISOName(QString());
        SetISOIncrement(QString());
    } else {
        SetSearch_Subdir(in.ReadBoolean());
        in.ReadBoolean();
        SetFileType(in.ReadString());
        SetRetainFileDates(in.ReadBoolean());
        SetPassword(in.ReadString());

        clearBeforeLoad();
        in.ReadListBegin();
        while (!in.EndOfList()) {
            std::unique_ptr<TSearchLine> line;
            in.ReadComponent([&](const TComponentHeader& header) -> TReader::TPropertyReader {
                if (line)
                    return {}; // a line has no child components
                const TClassInfo* lineClass = GetClass(header.ClassName);
                if (!lineClass || !lineClass->InheritsFrom(&TSearchLine::staticMetaObject))
                    return {};
                line = ownedAs<TSearchLine>(CreateInstanceOfClass(lineClass));
                if (!line)
                    return {};
                TSearchLine* target = line.get();
                return [&in, &AContext, target](const QString& name) {
                    readProperty(in, *target, name, "TSearchLine", [&] { target->readData(AContext); });
                };
            });
            SearchLines()->AddObject(QString(), line.release());
        }
        in.ReadListEnd();

        if (v >= 7) {
            SetCheckFromFile(in.ReadBoolean());
            SetEditFromFileName(in.ReadString());
        } else {
            SetCheckFromFile(false);
            SetLinkReport(false);
            SetEditFromFileName(QString());
        }
        if (v >= 9) {
            SetSearchType(in.ReadInteger());
            SetRanges(in.ReadInteger());
            SetMatch_Case(in.ReadBoolean());
            SetWhole_Word(in.ReadBoolean());
            SetInsideFieldCodes(in.ReadBoolean());
            SetFirstOnly(in.ReadBoolean());
        } else {
            SetSearchType(0);
            SetRanges(DefaultLookInLocations);
            SetMatch_Case(false);
            SetWhole_Word(false);
            SetInsideFieldCodes(false);
            SetFirstOnly(false);
        }
        SetForceSave(v >= 10 && in.ReadBoolean());
        SetUpdateFieldCodes(v >= 12 ? in.ReadBoolean() : true);
        if (v >= 13) {
            SetListFileName(in.ReadString());
            SetScanForFiles(in.ReadBoolean());
        } else {
            SetListFileName(QString());
            SetFileMode(0);
        }
        SetUnprotectPassword(v >= 14 ? in.ReadString() : QString());
        SetBackup(v >= 15 ? in.ReadBoolean() : true);
        SetAppVersion(0);
        SetISOName(QString());
        SetISOIncrement(QString());
        SetAllowAlerts(false);
    }

    SetPrompt(v >= 18 && in.ReadBoolean());
    SetSkipIfIdentical(true);
    SetReadOnly(false);
    SetKeepVisible(false);
    SetAcceptRevisions(false);
    SetRetainLastAccess(false);
}

void TSearchLine::readData(TLegacyStreamContext& AContext)
{
    TReader& in = AContext.reader;
    const int v = AContext.version;
    SetSearch_Box(in.ReadString());
    SetReplace_Box(in.ReadString());
    SetSearchType(in.ReadInteger());
    SetRanges(in.ReadInteger());
    SetMatch_Case(in.ReadBoolean());
    SetWhole_Word(in.ReadBoolean());
    SetInsideFieldCodes(in.ReadBoolean());
    SetFirstOnly(v >= 8 && in.ReadBoolean());
    SetPrompt(v >= 18 && in.ReadBoolean());
    if (v >= 19)
        for (int i = 0; i < 3; ++i)
            in.ReadBoolean();
    SetMatchByte(v >= 20 && in.ReadBoolean());
    if (v >= 22)
        SetHighlight(in.ReadInteger());
    else if (v == 21)
        SetHighlight(in.ReadBoolean() ? 1 : 0);
    else
        SetHighlight(0);
    SetSkipIfIdentical(v >= 24 ? in.ReadBoolean() : true);
}

} // namespace scribane
