#pragma once
// TSettingsBase: the root of every settings object. It knows the application
// the settings belong to, where the default settings file lives, and how a
// settings file is read and written.
//
// The settings file is the RTTI XML form:
//   <?xml version="1.0" encoding="utf-8"?>
//   <!--Scribane 1.2 from https://www.quorvel.com-->
//   <settings UseRTTI="True">
//     <Version>0</Version>
//     <LogLevel>llInfo</LogLevel>
//     ...one element per published property, in declaration order...
//   </settings>
//
// Loading is all or nothing: a file that cannot be read raises an error that
// names the file, and the object keeps the values it had. Saving writes a
// temporary file beside the target and renames it into place.

#include "foundation/files/identity.h"
#include "foundation/logging/logger.h"
#include "persistence/serializable_object.h"

#include <QString>

#include <functional>

namespace scribane {

class XmlDocument;
class XmlNode;

// A settings file this program cannot read as one.
SCRIBANE_EXCEPTION_CLASS(ESettingsFileError, Exception);

class TSettingsBase : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(qint32 Version READ Version WRITE SetVersion)
    Q_PROPERTY(TLogLevelName LogLevel READ LogLevel WRITE SetLogLevel)

public:
    // The process-wide log level as the settings file names it.
    enum TLogLevelName {
        llNone = scribane::llNone,
        llError = scribane::llError,
        llWarn = scribane::llWarn,
        llInfo = scribane::llInfo,
        llDebug = scribane::llDebug,
        llFullDebug = scribane::llFullDebug,
        llDisabled = scribane::llDisabled,
        llAll = scribane::llAll,
    };
    Q_ENUM(TLogLevelName)

    // defaultExt: the settings file extension with its dot (".SBJ").
    TSettingsBase(QObject* AOwner, const QString& ADefaultExt);
    ~TSettingsBase() override;

    qint32 Version() const { return FVersion; }
    void SetVersion(qint32 AValue) { FVersion = AValue; }
    // A view of the process-wide log level. Writing it sets that level, except
    // while the object is being constructed.
    TLogLevelName LogLevel() const;
    void SetLogLevel(TLogLevelName AValue);

    QString defaultExt() const { return FDefaultExt; }
    // The file last read or written; empty for an untitled job.
    QString CurrentFileName() const { return FCurrentFileName; }
    // Names the file without reading or writing it: a job's copy of the
    // window's settings keeps the window's file (its restart file goes
    // beside it).
    void SetCurrentFileName(const QString& AFileName) { FCurrentFileName = AFileName; }

    // The file to use: a non-empty name unchanged; an empty name gives the
    // default settings file "settings" + defaultExt in the user's folder,
    // copied there first from the program's data folder when the user has
    // none. An existing file whose name differs only in letter case counts
    // as that file.
    virtual QString GetCurrentFileName(const QString& AFileName);
    // Reads the default settings file (creating it when missing) and leaves
    // the object untitled.
    void LoadUntitled();
    // Reads a settings file into the object (an empty name: the default
    // file); a missing file is first created with the object's values.
    virtual void loadFromFile(const QString& AFileName);
    // Writes the object to a settings file (an empty name: the default file).
    // A new file is the user's alone (mode 0600); a replaced one keeps its mode.
    virtual void saveToFile(const QString& AFileName);

    // The name table (name_table.h); the base answers 16, 17, 19, 20, 21, 83.
    static QString str(int i);
    // The application the object's class belongs to.
    TQuorvelApplication CurrentApplicationID() const;
    TQuorvelApplication ActualApplicationID(TQuorvelApplication AApplicationID) const;

    virtual void validate(bool /*interactive*/) {}

protected:
    // Called before a missing settings file is created.
    virtual void beforeCreateFile() {}
    // Prepares the object before a file is read into it.
    virtual void clearBeforeLoad() {}
    // Reads the option elements of a settings XML document of an older
    // version (its root has no UseRTTI="True"); each class reads its own
    // after its parent's (legacy_xml_header.cpp). This base reads Version.
    virtual void loadXMLHeader(const XmlDocument& ADoc);
    // Called for every element of such a document, in document order, before
    // loadXMLHeader: the document's node-loaded handler.
    virtual void DoNodeLoaded(const XmlNode* /*ANode*/) {}
    // Reads a settings file in the binary component form of the oldest
    // versions (its bytes, from the signature on); this base reads none.
    virtual void loadComponentStream(const QByteArray& AData);
    // Takes what a load may change, and puts it back when the load fails.
    // Descendants that hold more than simple values extend both.
    virtual void rememberBeforeLoad();
    virtual void restoreAfterFailedLoad();
    // Checks what a load read; raises when it is not usable.
    virtual void checkAfterLoad() {}

private:
    void loadRttiXml(const QString& AFileName);
    void loadAnyForm(const QString& AFileName);

    qint32 FVersion = 0;
    QString FCurrentFileName;
    QString FDefaultExt;
    QList<QPair<const TPropInfo*, QVariant>> FRemembered;
};

} // namespace scribane
