#pragma once
// The cursor that one save or load carries down through every object, list
// and property: the operation's mode, version and flags, the stack of current
// XML nodes (with their parents and child positions), the attribute being
// read, the parallel stack of validation-tree nodes, and the stacks of the
// objects and property records being processed. It owns none of them.

#include "persistence/serialization_types.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QObject;

namespace scribane {

class XmlNode;
class TSerializableObjectProperty;

class TSerializationInfo {
public:
    TSerializationInfo() = default;
    virtual ~TSerializationInfo() = default;
    TSerializationInfo(const TSerializationInfo&) = delete;
    TSerializationInfo& operator=(const TSerializationInfo&) = delete;

    TSerializationMode SaveMode = smBinary;
    int IndentLevel = 0;
    int Version = 4;
    // Position of the attribute being read among XmlNode's attributes, -1 for none.
    int XmlNodeAttribute = -1;
    TSerializableObjectProperty* ReadingProperty = nullptr;

    // ---- flags
    bool Compact() const { return FSaveFlags.contains(sfCompact); }
    bool HasSerInfo() const { return FSaveFlags.contains(sfCompactValidation); }
    bool Obscured() const { return FSaveFlags.contains(sfObscured); }
    void SetObscured(bool AValue);
    TSerializationFlags SaveFlags() const { return FSaveFlags; }
    // Stores the flags, then raises "Not implemented: " with the version
    // unless it is 1 to 4 (the flags stay stored).
    void SetSaveFlags(TSerializationFlags AFlags);
    // "Obscured,Compact,CompactValidation" order, no blanks.
    QString FlagsAsString() const;
    // Pieces separated by "," or blanks, each a flag name without "sf";
    // an unknown piece raises ERangeError.
    void SetFlagsAsString(const QString& AText);
    qint64 FlagsAsInt64() const;
    void SetFlagsAsInt64(qint64 AValue);

    // ---- node stacks (an empty stack raises EListError)
    scribane::XmlNode* XmlNode() const;
    scribane::XmlNode* XMLParent() const;
    scribane::XmlNode* SerInfo() const;
    scribane::XmlNode* SerInfoRoot() const;
    bool HasXmlNode() const { return !FXMLNodes.empty(); }
    int XmlNodeDepth() const { return static_cast<int>(FXMLNodes.size()); }
    int SerInfoDepth() const { return static_cast<int>(FSerInfos.size()); }
    // Position of the element child of XmlNode last entered.
    int CurrentChildIndex() const;
    void SetCurrentChildIndex(int AIndex);
    // The element child of XmlNode at CurrentChildIndex, or null.
    scribane::XmlNode* XmlNodeCurrentChild() const;

    // Enters a node (pushes it) or, with null, leaves the current one.
    virtual void SetXmlNode(scribane::XmlNode* ANode);
    void SetFirstChild();
    void SetNextChild();
    void SetFirstAttribute();
    void SetNextAttribute();
    // The name and value of the attribute being read (empty when none).
    QString XmlNodeAttributeName() const;
    QString XmlNodeAttributeValue() const;

    // Validation stack, for the entry points that set it up.
    void PushSerInfo(scribane::XmlNode* ANode) { FSerInfos.push_back(ANode); }
    void PopSerInfo();
    void ClearSerInfos() { FSerInfos.clear(); }

    // A new element child of XmlNode (and, with validation notes, of SerInfo).
    scribane::XmlNode* NodeNew(const QString& AName);

    // ---- objects and records
    QObject* CurrentInstance() const;
    // A non-null object is pushed, null pops.
    void SetCurrentInstance(QObject* AObject);
    QObject* PreviousInstance() const;
    TSerializableObjectProperty* CurrentProperty() const;
    void SetCurrentProperty(TSerializableObjectProperty* AProperty);
    bool CurrentInstanceIsListElement() const;

    // ---- serInfo text: name:value pairs joined by ";"
    // pairs: name, value, name, value...
    static QString BuildSerInfo(const QStringList& APairs);
    static void AddSerInfo(scribane::XmlNode* ANode, const QStringList& APairs);
    // The value after the first ":" that follows the first occurrence of the
    // name, up to ";" or the end. Without a default the value is required and
    // its absence raises "Invalid serInfo. Cannot find data name ...".
    static QString GetSerInfoValue(const QString& ASerInfo, const QString& ADataName,
                                   const std::optional<QString>& ADefault = std::nullopt);

protected:
    void EnterNode(scribane::XmlNode* ANode);
    void LeaveNode();

    std::vector<scribane::XmlNode*> FXMLNodes;
    std::vector<scribane::XmlNode*> FXmlParents;
    std::vector<scribane::XmlNode*> FSerInfos;
    std::vector<QObject*> FInstances;
    TSerializationFlags FSaveFlags;
    std::vector<int> FCurrentChild;
    std::vector<TSerializableObjectProperty*> FCurrentProperties;
};

class TSaveSerializationInfo : public TSerializationInfo {
public:
    // The validation tree grows as a copy of the shape of the written document.
    void SetXmlNode(scribane::XmlNode* ANode) override;
};

class TLoadSerializationInfo : public TSerializationInfo {
public:
    bool LoadingFromFileRegistry = false;
    // The validation stack follows the document by node names.
    void SetXmlNode(scribane::XmlNode* ANode) override;
};

} // namespace scribane
