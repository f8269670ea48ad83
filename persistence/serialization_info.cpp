/*
 * Implements the cursor's bookkeeping: flags converted to and from text and integers, and the node
 * stacks. `FXMLNodes`, `FXmlParents` and `FCurrentChild` are pushed and popped together by
 * `EnterNode` and `LeaveNode`, and each of those resets the attribute cursor. Object and property
 * records use stacks where a non-null value pushes and null pops. The save and load subclasses
 * override `SetXmlNode` so that, with `sfCompactValidation`, the `FSerInfos` stack moves in step
 * with the document stack.
 */
#include "persistence/serialization_info.h"

#include "persistence/serializable_object.h"
#include "persistence/xml_document.h"

#include <QRegularExpression>

namespace scribane {

namespace {

// Returns the last element by value; an empty stack raises `EListError` with index -1, the last
// index of an empty list.
template <class T>
T top(const std::vector<T>& stack)
{
    if (stack.empty())
        throw EListError(QStringLiteral("List index out of bounds (-1)"));
    return stack.back();
}

// This order fixes the order in which `FlagsAsString` writes the names, and the only names
// `SetFlagsAsString` accepts.
constexpr TSerializationFlag kAllFlags[] = {sfObscured, sfCompact, sfCompactValidation};

} // namespace

// ---- flags

void TSerializationInfo::SetObscured(bool AValue)
{
    if (AValue)
        FSaveFlags.include(sfObscured);
    else
        FSaveFlags.exclude(sfObscured);
}

void TSerializationInfo::SetSaveFlags(TSerializationFlags AFlags)
{
    // The flags are stored before the version check, so an unsupported `Version` raises only after
    // the new flags are already in effect.
    FSaveFlags = AFlags;
    if (Version < 1 || Version > 4)
        throw ENotImplemented(QStringLiteral("Not implemented: ") + QString::number(Version));
}

QString TSerializationInfo::FlagsAsString() const
{
    QStringList names;
    for (TSerializationFlag flag : kAllFlags)
        if (FSaveFlags.contains(flag))
            names << SerializationFlagName(flag).mid(2);
    return names.join(u',');
}

void TSerializationInfo::SetFlagsAsString(const QString& AText)
{
    TSerializationFlags flags;
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    // For example, " compact, obscured" gives the pieces "compact" and "obscured". Empty pieces
    // are skipped, and an empty text yields an empty set.
    for (const QString& piece : AText.split(separators, Qt::SkipEmptyParts)) {
        bool found = false;
        for (TSerializationFlag flag : kAllFlags)
            if (SerializationFlagName(flag).compare(QStringLiteral("sf") + piece, Qt::CaseInsensitive) == 0) {
                flags.include(flag);
                found = true;
            }
        if (!found)
            throw ERangeError(QStringLiteral("Range check error: sf%1 is no serialization flag").arg(piece));
    }
    // Going through `SetSaveFlags` applies the version check here too. An unknown piece throws
    // earlier, leaving the old flags untouched.
    SetSaveFlags(flags);
}

qint64 TSerializationInfo::FlagsAsInt64() const
{
    return static_cast<qint64>(FSaveFlags.bits());
}

void TSerializationInfo::SetFlagsAsInt64(qint64 AValue)
{
    // Only the low three bits are kept; any higher bits are dropped silently, whereas
    // `SetFlagsAsString` rejects unknown names.
    SetSaveFlags(TSerializationFlags::fromBits(static_cast<quint64>(AValue) & 0x7));
}

// ---- node stacks

XmlNode* TSerializationInfo::XmlNode() const
{
    return top(FXMLNodes);
}

XmlNode* TSerializationInfo::XMLParent() const
{
    return top(FXmlParents);
}

XmlNode* TSerializationInfo::SerInfo() const
{
    return top(FSerInfos);
}

XmlNode* TSerializationInfo::SerInfoRoot() const
{
    if (FSerInfos.empty())
        throw EListError(QStringLiteral("List index out of bounds (0)"));
    return FSerInfos.front();
}

int TSerializationInfo::CurrentChildIndex() const
{
    return top(FCurrentChild);
}

void TSerializationInfo::SetCurrentChildIndex(int AIndex)
{
    if (FCurrentChild.empty())
        throw EListError(QStringLiteral("List index out of bounds (-1)"));
    FCurrentChild.back() = AIndex;
}

XmlNode* TSerializationInfo::XmlNodeCurrentChild() const
{
    return XmlNode()->elementAt(CurrentChildIndex());
}

void TSerializationInfo::EnterNode(scribane::XmlNode* ANode)
{
    // The first node entered always gets a null parent; later nodes record their own `parent()`,
    // keeping the three stacks equally long.
    FXmlParents.push_back(FXMLNodes.empty() ? nullptr : ANode->parent());
    FXMLNodes.push_back(ANode);
    FCurrentChild.push_back(0);
    SetFirstAttribute();
}

void TSerializationInfo::LeaveNode()
{
    if (FXMLNodes.empty())
        throw EListError(QStringLiteral("List index out of bounds (-1)"));
    FXMLNodes.pop_back();
    FXmlParents.pop_back();
    FCurrentChild.pop_back();
    // After leaving a node, the attribute cursor restarts at the now-current node's first
    // attribute instead of resuming.
    SetFirstAttribute();
}

void TSerializationInfo::SetXmlNode(scribane::XmlNode* ANode)
{
    if (ANode)
        EnterNode(ANode);
    else
        LeaveNode();
}

void TSerializationInfo::SetFirstChild()
{
    // Starting at -1 lets `SetNextChild` increment to 0, the first element child.
    SetCurrentChildIndex(-1);
    SetNextChild();
}

void TSerializationInfo::SetNextChild()
{
    // Increments the counter of the current node, then enters that child. A null child (past the
    // last one) leaves the current node instead. The caller must leave the entered child before
    // calling again, or the counter advanced is the child's own.
    SetCurrentChildIndex(CurrentChildIndex() + 1);
    SetXmlNode(XmlNodeCurrentChild());
}

void TSerializationInfo::SetFirstAttribute()
{
    // 0 when the top node has any attribute, -1 otherwise, including with no node entered.
    XmlNodeAttribute = (!FXMLNodes.empty() && FXMLNodes.back()->attributeCount() > 0) ? 0 : -1;
}

void TSerializationInfo::SetNextAttribute()
{
    if (XmlNodeAttribute < 0 || FXMLNodes.empty())
        return;
    // With two attributes the cursor goes 0, 1, then -1, and stays at -1 on later calls.
    ++XmlNodeAttribute;
    if (XmlNodeAttribute >= FXMLNodes.back()->attributeCount())
        XmlNodeAttribute = -1;
}

QString TSerializationInfo::XmlNodeAttributeName() const
{
    if (XmlNodeAttribute < 0 || FXMLNodes.empty() || XmlNodeAttribute >= FXMLNodes.back()->attributeCount())
        return {};
    return FXMLNodes.back()->attributeAt(XmlNodeAttribute).name;
}

QString TSerializationInfo::XmlNodeAttributeValue() const
{
    if (XmlNodeAttribute < 0 || FXMLNodes.empty() || XmlNodeAttribute >= FXMLNodes.back()->attributeCount())
        return {};
    return FXMLNodes.back()->attributeAt(XmlNodeAttribute).value;
}

void TSerializationInfo::PopSerInfo()
{
    if (FSerInfos.empty())
        throw EListError(QStringLiteral("List index out of bounds (-1)"));
    FSerInfos.pop_back();
}

XmlNode* TSerializationInfo::NodeNew(const QString& AName)
{
    // Only the document child is returned and it is not entered. With validation notes on, a
    // same-named child is also added under `SerInfo`.
    scribane::XmlNode* node = XmlNode()->appendElement(AName);
    if (HasSerInfo())
        SerInfo()->appendElement(AName);
    return node;
}

// ---- objects and records

QObject* TSerializationInfo::CurrentInstance() const
{
    return FInstances.empty() ? nullptr : FInstances.back();
}

void TSerializationInfo::SetCurrentInstance(QObject* AObject)
{
    // Null on an empty stack does nothing.
    if (AObject)
        FInstances.push_back(AObject);
    else if (!FInstances.empty())
        FInstances.pop_back();
}

QObject* TSerializationInfo::PreviousInstance() const
{
    // The object below the top, or null when fewer than two are stacked.
    return FInstances.size() < 2 ? nullptr : FInstances[FInstances.size() - 2];
}

TSerializableObjectProperty* TSerializationInfo::CurrentProperty() const
{
    return FCurrentProperties.empty() ? nullptr : FCurrentProperties.back();
}

void TSerializationInfo::SetCurrentProperty(TSerializableObjectProperty* AProperty)
{
    if (AProperty)
        FCurrentProperties.push_back(AProperty);
    else if (!FCurrentProperties.empty())
        FCurrentProperties.pop_back();
}

bool TSerializationInfo::CurrentInstanceIsListElement() const
{
    const TSerializableObjectProperty* p = CurrentProperty();
    return p && (p->ValueType == svtStringList || p->ValueType == svtObjectList);
}

// ---- serInfo text

QString TSerializationInfo::BuildSerInfo(const QStringList& APairs)
{
    QStringList parts;
    // An odd count ignores the last name: {"a","1","b"} gives "a:1".
    for (qsizetype i = 0; i + 1 < APairs.size(); i += 2)
        parts << APairs[i] + u':' + APairs[i + 1];
    return parts.join(u';');
}

void TSerializationInfo::AddSerInfo(scribane::XmlNode* ANode, const QStringList& APairs)
{
    const QString text = BuildSerInfo(APairs);
    const QString name = QStringLiteral("serInfo");
    // Calling again on the same node appends further pairs after a ";".
    if (ANode->hasAttribute(name))
        ANode->setAttribute(name, ANode->attribute(name) + u';' + text);
    else
        ANode->setAttribute(name, text);
}

QString TSerializationInfo::GetSerInfoValue(const QString& ASerInfo, const QString& ADataName,
                                            const std::optional<QString>& ADefault)
{
    // A plain substring search: "Type:obj;Count:3" with "Count" finds it at 9, the colon at 14 and
    // no ";" after it, so the end is 16 and the result is "3".
    const qsizetype at = ADataName.isEmpty() ? -1 : ASerInfo.indexOf(ADataName);
    if (at >= 0) {
        const qsizetype colon = ASerInfo.indexOf(u':', at + ADataName.size());
        if (colon >= 0) {
            qsizetype end = ASerInfo.indexOf(u';', colon + 1);
            if (end < 0)
                end = ASerInfo.size();
            return ASerInfo.mid(colon + 1, end - colon - 1);
        }
    }
    // An empty name or a missing name or colon falls back to the default, else raises.
    if (ADefault)
        return *ADefault;
    throw Exception(
        QStringLiteral("Invalid serInfo. Cannot find data name \"%1\" in serInfo \"%2\"").arg(ADataName, ASerInfo));
}

// ---- save and load cursors

void TSaveSerializationInfo::SetXmlNode(scribane::XmlNode* ANode)
{
    TSerializationInfo::SetXmlNode(ANode);
    if (!HasSerInfo())
        return;
    if (ANode)
        PushSerInfo(SerInfo()->appendElement(ANode->name()));
    else
        PopSerInfo();
}

void TLoadSerializationInfo::SetXmlNode(scribane::XmlNode* ANode)
{
    TSerializationInfo::SetXmlNode(ANode);
    if (!HasSerInfo())
        return;
    if (!ANode) {
        // Nothing was pushed while the stack was empty.
        if (!FSerInfos.empty())
            PopSerInfo();
        return;
    }
    // With the validation stack not set up, nothing is pushed, which matches the guarded pop
    // above.
    if (FSerInfos.empty())
        return;
    scribane::XmlNode* current = SerInfo();
    // Once a name was not found, every deeper entry pushes null so later pops stay balanced.
    if (!current) {
        PushSerInfo(nullptr);
        return;
    }
    // A matching name re-pushes the same node; otherwise a deep search by name is pushed, which
    // may be null.
    if (current->name() == ANode->name())
        PushSerInfo(current);
    else
        PushSerInfo(current->findElementDeep(ANode->name()));
}

} // namespace scribane
