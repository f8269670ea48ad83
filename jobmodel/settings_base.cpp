/*
 * Reads a settings object from its file and writes it back. loadFromFile resolves the name with
 * GetCurrentFileName and creates a missing file by saving the current values. Otherwise it
 * snapshots the non-class property values into FRemembered and loads by form through loadAnyForm:
 * the component stream, the RTTI XML form, or older XML walked element by element. On any error it
 * restores the snapshot and raises again with the file name appended. saveToFile builds an XML
 * document whose root is marked UseRTTI and writes it through a whole-file writer.
 */
#include "jobmodel/settings_base.h"

#include "foundation/context/registration.h"
#include "platform/system/whole_file.h"
#include "foundation/files/paths.h"
#include "foundation/logging/csv_log.h"
#include "foundation/logging/logging.h"
#include "jobmodel/name_table.h"
#include "persistence/object_loader.h"
#include "persistence/rtti_xml_reader.h"
#include "persistence/rtti_xml_writer.h"
#include "persistence/settings_class.h"
#include "persistence/type_info.h"
#include "persistence/xml_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scribane {

namespace {

const QString kRootName = QStringLiteral("settings");
const QString kUseRtti = QStringLiteral("UseRTTI");

// The existing file in `folder` whose name equals `name` ignoring letter
// case (the exact name first); "" when there is none.
QString existingIgnoringCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    // The exact name wins. Only when it is absent does the loop accept a differently cased entry,
    // such as "Settings.SBJ" for "settings.SBJ".
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

bool isTrueText(const QString& text)
{
    const QString t = text.trimmed();
    // After trimming, only "True" in any letter case or "1" count as true; an empty or missing
    // attribute is false.
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
}

QByteArray readWholeFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    return file.readAll();
}

// Appends " in file <name>" to the error being handled and raises it again.
[[noreturn]] void raiseInFile(const QString& AFileName)
{
    // The bare throw re-raises the exception being handled, so this must be called only from
    // inside a catch block.
    try {
        throw;
    } catch (Exception& e) {
        // The check stops a nested load that already named the file from having the name appended
        // twice.
        if (!e.message().contains(QStringLiteral(" in file ")))
            e.setMessage(e.message() + QStringLiteral(" in file ") + AFileName);
        throw;
    } catch (const std::exception& e) {
        // Standard exceptions become ESettingsFileError with the file name appended. Any other
        // type matches neither handler and propagates unchanged.
        throw ESettingsFileError(QString::fromLocal8Bit(e.what()) + QStringLiteral(" in file ") + AFileName);
    }
}

} // namespace

TSettingsBase::TSettingsBase(QObject* AOwner, const QString& ADefaultExt)
    : TSerializableObject(AOwner)
    , FDefaultExt(ADefaultExt)
{
    // No default is recorded for LogLevel: making a settings object leaves
    // the process-wide level as it is (see SetLogLevel).
}

TSettingsBase::~TSettingsBase() = default;

TSettingsBase::TLogLevelName TSettingsBase::LogLevel() const
{
    return static_cast<TLogLevelName>(GetGlobalLogLevel());
}

void TSettingsBase::SetLogLevel(TLogLevelName AValue)
{
    // Construction writes every property once; it must not change the level
    // the user chose. Writing the level in force leaves it (and logs no
    // change) but still gives the CSV log its threshold.
    if (!Constructed())
        return;
    // Values outside llNone to llAll raise. The cast below depends on each TLogLevelName value
    // equalling its scribane level, as the enum declares.
    if (AValue < llNone || AValue > llAll)
        throw EConvertError(QStringLiteral("Invalid log level %1").arg(static_cast<int>(AValue)));
    const auto level = static_cast<scribane::TLogLevel>(AValue);
    if (level != GetGlobalLogLevel())
        SetGlobalLogLevel(level);
    SetCsvLogThreshold(CsvLogThresholdFor(level));
}

QString TSettingsBase::str(int i)
{
    switch (i) {
    case 16: return QStringLiteral("RecentFiles");
    case 17: return QStringLiteral("Language");
    case 19: return QStringLiteral("ShowTips");
    case 20: return QStringLiteral("CurrentTip");
    case 21: return QStringLiteral("FileType");
    case 83: return QStringLiteral("PasswordEncrypted");
    default: RaiseInvalidNameTableIndex(i);
    }
}

TQuorvelApplication TSettingsBase::CurrentApplicationID() const
{
    return scribane::CurrentApplicationID(ClassType());
}

TQuorvelApplication TSettingsBase::ActualApplicationID(TQuorvelApplication AApplicationID) const
{
    return scribane::ActualApplicationID(ClassType(), AApplicationID);
}

QString TSettingsBase::GetCurrentFileName(const QString& AFileName)
{
    if (!AFileName.isEmpty())
        return AFileName;
    // With ".SBJ" this gives "settings.SBJ".
    const QString name = QStringLiteral("settings") + FDefaultExt;
    const QString userFolder = GetRegistration().userFolder();
    QString result = existingIgnoringCase(userFolder, name);
    if (result.isEmpty()) {
        result = QDir(userFolder).filePath(name);
        // The installed default job, never whatever the current folder holds.
        const QString installed = existingIgnoringCase(TRegistration::GetApplicationFolder(), name);
        // A failed copy is only logged, and result still names the absent file. loadFromFile then
        // finds it missing and creates it from the object's values.
        if (!installed.isEmpty() && !QFile::copy(installed, result))
            DefaultLogger()->logError(QStringLiteral("Cannot copy \"%1\" to \"%2\"").arg(installed, result));
    }
    DefaultLogger()->logInfo(QStringLiteral("GetCurrentFileName for \"%s\" returning \"%s\""), {AFileName, result});
    return result;
}

void TSettingsBase::LoadUntitled()
{
    // Loading the default file sets FCurrentFileName; clearing it afterwards leaves the values
    // loaded but the job untitled.
    loadFromFile(QString());
    FCurrentFileName.clear();
}

void TSettingsBase::loadFromFile(const QString& AFileName)
{
    const QString fileName = GetCurrentFileName(AFileName);
    DefaultLogger()->logDebug(QStringLiteral("Loading from file \"%s\" as \"%s\""), {AFileName, fileName});
    // A missing file is written from the current values rather than read, so no snapshot or
    // restore is needed.
    if (!QFileInfo::exists(fileName)) {
        beforeCreateFile();
        saveToFile(fileName);
        FCurrentFileName = fileName;
        return;
    }
    // The snapshot must come before loadAnyForm, which starts by clearing the object.
    rememberBeforeLoad();
    try {
        loadAnyForm(fileName);
        checkAfterLoad();
    } catch (...) {
        // Values go back first, then raiseInFile re-raises inside this catch with the file name
        // added.
        restoreAfterFailedLoad();
        raiseInFile(fileName);
    }
    // Dropped on success so the old values are not kept.
    FRemembered.clear();
    FCurrentFileName = fileName;
}

void TSettingsBase::loadAnyForm(const QString& AFileName)
{
    const QByteArray head = [&] {
        QFile file(AFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
        // Only the first ten bytes are read to pick the form.
        return file.read(10);
    }();
    // A file with nothing in it (made by a failed copy, or truncated) is
    // named as such, not by the reader that finds no data.
    if (head.trimmed().isEmpty() && readWholeFile(AFileName).trimmed().isEmpty())
        throw ESettingsFileError(QStringLiteral("The job cannot be read: the settings file is empty in file %1").arg(AFileName));
    // Every form starts from an empty line list and passwords taken as plain.
    if (head.left(3).toUpper() == "TPF") {
        clearBeforeLoad();
        loadComponentStream(readWholeFile(AFileName));
        return;
    }
    TSerializationMode mode = smXML;
    try {
        // Only ENotImplemented is translated here. Other errors from detection reach
        // loadFromFile's handler as they are.
        mode = DetectSerializationMode(AFileName);
    } catch (const ENotImplemented&) {
        // Neither XML nor one of the older forms: said as such, not by the
        // code of its first character.
        throw ESettingsFileError(QStringLiteral("This is not a settings file (it holds no XML) in file %1").arg(AFileName));
    }
    // clearBeforeLoad runs only once the form is known, so a file rejected above leaves the object
    // as it was.
    clearBeforeLoad();
    switch (mode) {
    case smOldXML:
    case smUnknownXML: loadRttiXml(AFileName); break;
    default: LoadFromFile(*this, AFileName); break;
    }
}

void TSettingsBase::loadRttiXml(const QString& AFileName)
{
    const XmlDocument doc = XmlDocument::parse(readWholeFile(AFileName));
    const XmlNode* root = doc.root();
    if (!root || root->name().compare(kRootName, Qt::CaseInsensitive) != 0)
        throw ESettingsFileError(QStringLiteral("The document is not a settings file: its root element is \"%1\"")
                                     .arg(root ? root->name() : QString()));
    // A root marked UseRTTI is read property by property; anything else takes the element walk
    // below.
    if (isTrueText(root->attribute(kUseRtti))) {
        LoadFromXML(*this, root);
        return;
    }
    // Every element in document order (the reader caps the nesting), as the
    // document's node-loaded handler would see them, then the options.
    QList<const XmlNode*> pending{doc.document()};
    // A stack walk in document order: children are pushed last to first, so the first child is
    // popped next. For children A and B, A and all its descendants come before B. The document
    // node itself fails isElement and is skipped.
    while (!pending.isEmpty()) {
        const XmlNode* node = pending.takeLast();
        if (node->isElement())
            DoNodeLoaded(node);
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append(node->child(i));
    }
    loadXMLHeader(doc);
}

void TSettingsBase::loadComponentStream(const QByteArray&)
{
    // The base refuses this form; TSettings overrides it.
    throw ESettingsFileError(QStringLiteral("Settings files in the binary component form are not supported"));
}

void TSettingsBase::rememberBeforeLoad()
{
    FRemembered.clear();
    for (int i = 0; i < AllPropertyCount(); ++i) {
        const TPropInfo* info = AllProperty(i)->PropInfo;
        // Class-typed properties are not remembered, so objects such as line lists are not
        // restored here unless a descendant extends both methods.
        if (info && info->Kind != tkClass)
            FRemembered.append({info, GetPropValue(this, *info, false)});
    }
}

void TSettingsBase::restoreAfterFailedLoad()
{
    // A property that cannot be restored is logged and the rest are still tried. The load's own
    // error is what propagates.
    for (const auto& [info, value] : std::as_const(FRemembered)) {
        try {
            SetPropValue(this, *info, value);
        } catch (const Exception& e) {
            DefaultLogger()->logError(QStringLiteral("Cannot restore %1 after a failed load").arg(info->Name), &e);
        }
    }
    FRemembered.clear();
}

void TSettingsBase::saveToFile(const QString& AFileName)
{
    const QString fileName = GetCurrentFileName(AFileName);
    XmlDocument doc;
    doc.ensureDeclaration();
    QString version;
    // Without a registration the version stays empty.
    if (TRegistration* registration = GetRegistrationOrNil())
        version = registration->version;
    // Index 1 places the comment just after the declaration that ensureDeclaration guarantees.
    doc.document()->insertChild(1, std::make_unique<XmlNode>(XmlNode::Kind::Comment, QString(),
                                                            GetProgramName() + QLatin1Char(' ') + version +
                                                                QStringLiteral(" from ") + XmlHeaderComment()));
    XmlNode* root = doc.setRoot(kRootName);
    // This marks the file so that loadRttiXml reads it back with LoadFromXML.
    root->setAttribute(kUseRtti, QStringLiteral("True"));
    SaveToXML(*this, root);

    const QString folder = QFileInfo(fileName).absolutePath();
    // A folder that cannot be made is only logged; the file creation below then raises.
    if (!QDir().mkpath(folder))
        DefaultLogger()->logError(QStringLiteral("Cannot force directories for: ") + folder);
    try {
        platform::WholeFile file(fileName, platform::NewFileMode::OwnerOnly);
        if (!file.open())
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
        if (!file.write(doc.toByteArray()) || !file.commit())
            throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("Cannot save settings to: ") + fileName, &e);
        DefaultLogger()->logFileDetails(fileName, scribane::llError);
        throw;
    }
    FCurrentFileName = fileName;
}

} // namespace scribane
