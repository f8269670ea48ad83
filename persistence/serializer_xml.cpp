#include "persistence/serializer_xml.h"

#include "persistence/obscuring.h"
#include "persistence/serializable_object.h"
#include "persistence/serialization_info.h"
#include "persistence/serializer_binary.h"

namespace scribane {

QString GetPropertyElementName(const TSerializableObjectProperty* AProperty, const TSerializationInfo& AInfo)
{
    const QString name = AProperty->Name;
    if (AInfo.Version == 2 && AInfo.Obscured())
        return ObscuredElementName(ObscuredWholeForm(name));
    if (AInfo.Version == 2 && AProperty->Obscured())
        return ObscuredElementName(ObscuredSuffixedForm(name));
    return name;
}

QString GetContainerElementName(const TSerializationInfo& AInfo, const QString& AName)
{
    switch (AInfo.Version) {
    case 1: return QStringLiteral("Elements");
    case 2: return AInfo.Obscured() ? ObscuredElementName(ObscuredWholeForm(AName)) : AName;
    default: return AInfo.Compact() ? AName : QStringLiteral("PropValue");
    }
}

QString GetContainerItemName()
{
    return QStringLiteral("Obj");
}

QString XmlHeaderCommentText(const TSerializationInfo& AInfo)
{
    if (AInfo.Version == 1)
        return QStringLiteral("signature=%1 version=1 obscured=%2")
            .arg(SerializerSignature(), AInfo.Obscured() ? QStringLiteral("True") : QStringLiteral("False"));
    return QStringLiteral("signature=\"%1\" version=\"%2\" flags=\"%3\"")
        .arg(SerializerSignature())
        .arg(AInfo.Version)
        .arg(AInfo.FlagsAsString());
}

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrControl(text[start]))
        ++start;
    while (end > start && isBlankOrControl(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Pairs are "name=value"; a value in double quotes runs to the closing quote,
// else to the next blank. A name given again takes the new value in place; an
// empty value removes the name's earlier pair and appends "name=" anew.
THeaderPairs ParseHeaderComment(const QString& AText)
{
    THeaderPairs pairs;
    qsizetype p = 0;
    const qsizetype length = AText.size();
    while (p < length) {
        const qsizetype eq = AText.indexOf(u'=', p);
        if (eq < 0)
            break;
        const QString name = trimmed(AText.mid(p, eq - p));
        qsizetype start = eq + 1;
        while (start < length
               && (AText[start] == u' ' || AText[start] == u'\t' || AText[start] == u'\r' || AText[start] == u'\n'))
            ++start;
        qsizetype end; // one past the value's last character
        if (start < length && AText[start] == u'"') {
            const qsizetype close = AText.indexOf(u'"', start + 1);
            end = close < 0 ? length : close + 1;
        } else {
            const qsizetype blank = AText.indexOf(u' ', start);
            end = blank < 0 ? length : blank;
        }
        QString value = trimmed(AText.mid(start, end - start));
        if (value.startsWith(u'"'))
            value.remove(0, 1);
        if (value.endsWith(u'"'))
            value.chop(1);
        qsizetype existing = -1;
        for (qsizetype i = 0; i < pairs.size(); ++i)
            if (pairs[i].first == name)
                existing = i;
        if (value.isEmpty()) {
            if (existing >= 0)
                pairs.removeAt(existing);
            pairs.append({name, QString()});
        } else if (existing >= 0) {
            pairs[existing].second = value;
        } else {
            pairs.append({name, value});
        }
        p = end;
    }
    return pairs;
}

void StartXmlDocument(XmlDocument& ADocument, const TSerializationInfo& AInfo, const QString& ARootName,
                      const QString& AObjectComment)
{
    ADocument.ensureDeclaration();
    XmlNode* top = ADocument.document();
    int at = 1;
    top->insertChild(at++, std::make_unique<XmlNode>(XmlNode::Kind::Comment, QString(), XmlHeaderCommentText(AInfo)));
    top->insertChild(at++, std::make_unique<XmlNode>(XmlNode::Kind::Text, QString(), QStringLiteral("\r\n")));
    top->insertChild(at++, std::make_unique<XmlNode>(XmlNode::Kind::Comment, QString(), AObjectComment));
    top->insertChild(at++, std::make_unique<XmlNode>(XmlNode::Kind::Text, QString(), QStringLiteral("\r\n")));
    ADocument.setRoot(ARootName);
}

void FinishXmlDocument(XmlDocument& ADocument, const TSerializationInfo& AInfo)
{
    if (!AInfo.HasSerInfo())
        return;
    XmlNode* root = ADocument.root();
    XmlNode* info = root->findElement(QStringLiteral("SerializationInfo"));
    if (!info)
        return;
    auto moved = root->takeChild(root->indexOf(info));
    root->appendComment(QStringLiteral("Do NOT edit beyond this line!"));
    root->appendChild(std::move(moved));
}

} // namespace scribane
