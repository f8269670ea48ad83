// The documented examples of the binary, XML and RTTI XML forms, byte for byte.

#include "format_classes.h"

#include "persistence/object_saver.h"
#include "persistence/rtti_xml_writer.h"
#include "persistence/xml_document.h"

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

std::unique_ptr<TNote> hiNote()
{
    auto note = create<TNote>();
    note->SetTitle(QStringLiteral("Hi"));
    note->SetSize(5);
    return note;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

const char* const kSignatureHex = "1D 00 00 00 54 53 65 72 69 61 6C 69 7A 61 62 6C 65 4F 62 6A 65 63 74 2D 73 69 67 6E 61 74 75 72 65";
const char* const kNoteRecordHex = "05 00 00 00 54 4E 6F 74 65 02 00 00 00"
                                   "05 00 00 00 54 69 74 6C 65 00 00 00 00 01 00 02 00 00 00 48 69"
                                   "04 00 00 00 53 69 7A 65 01 00 00 00 02 00 05 00 00 00";

TEST(BinaryFormExamples, Version4NoFlagsIsTheDocumentedNinetySevenBytes)
{
    auto note = hiNote();
    const QByteArray expected =
        hex("04 00 00 00 00 00 00 00 00 00 00 00") + hex(kSignatureHex) + hex(kNoteRecordHex);
    const QByteArray bytes = SaveToBytes(*note, smBinary, {});
    EXPECT_EQ(bytes.size(), 97);
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST(BinaryFormExamples, CompactKeepsOnlyTheValues)
{
    auto note = hiNote();
    const QByteArray expected = hex("04 00 00 00 02 00 00 00 00 00 00 00") + hex(kSignatureHex)
                                + hex("02 00 00 00 48 69 05 00 00 00");
    EXPECT_EQ(SaveToBytes(*note, smBinary, {sfCompact}).toHex(' '), expected.toHex(' '));
}

TEST(BinaryFormExamples, Version1HeaderHasTheObscuredByteInPlaceOfFlags)
{
    auto note = hiNote();
    const QByteArray expected = hex("01 00 00 00 00") + hex(kSignatureHex) + hex(kNoteRecordHex);
    EXPECT_EQ(SaveToBytes(*note, smBinary, {}, 1).toHex(' '), expected.toHex(' '));
}

TEST(BinaryFormExamples, StringListLinesAreTextThenModeByte)
{
    auto note = create<TNoteWithLines>();
    note->Lines()->Add(QStringLiteral("a"));
    note->Lines()->Add(QStringLiteral("b"));
    const QByteArray bytes = SaveToBytes(*note, smBinary, {});
    EXPECT_TRUE(bytes.endsWith(hex("08 00 00 02 00 00 00 01 00 00 00 61 00 01 00 00 00 62 00")))
        << bytes.toHex(' ').toStdString();
}

TEST(BinaryFormExamples, FieldEncodings)
{
    auto note = create<TNote>();
    note->SetTitle(QStringLiteral("é"));
    EXPECT_TRUE(SaveToBytes(*note, smBinary, {}).contains(hex("01 00 02 00 00 00 C3 A9")));
    note->SetTitle(QString());
    EXPECT_TRUE(SaveToBytes(*note, smBinary, {}).contains(hex("01 00 00 00 00 00 04 00 00 00 53")));
    // With obscuring the signature is Base64 text, never 29 bytes long.
    const QByteArray obscured = SaveToBytes(*note, smBinary, {sfObscured});
    EXPECT_EQ(obscured.mid(4, 8), hex("01 00 00 00 00 00 00 00"));
    EXPECT_NE(obscured.mid(12, 4), hex("1D 00 00 00"));
}

QByteArray xmlText(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QStringList xmlHead(const QString& header)
{
    return {QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), QStringLiteral("<!--%1-->").arg(header),
            QStringLiteral("<!--https://www.quorvel.com-->")};
}

TEST(XmlFormExamples, Version4NoFlags)
{
    auto note = hiNote();
    const QByteArray expected = xmlText(
        xmlHead(QStringLiteral("signature=\"TSerializableObject-signature\" version=\"4\" flags=\"\""))
        + QStringList{"<object>",
                      "  <ClassName>TNote</ClassName>",
                      "  <PropCount>2</PropCount>",
                      "  <Properties>",
                      "    <0>",
                      "      <PropName>Title</PropName>",
                      "      <PropIndex>0</PropIndex>",
                      "      <ValueType>1</ValueType>",
                      "      <PropValue>Hi</PropValue>",
                      "    </0>",
                      "    <1>",
                      "      <PropName>Size</PropName>",
                      "      <PropIndex>1</PropIndex>",
                      "      <ValueType>2</ValueType>",
                      "      <PropValue>5</PropValue>",
                      "    </1>",
                      "  </Properties>",
                      "</object>"});
    EXPECT_EQ(QString::fromUtf8(SaveToBytes(*note, smXML, {})).toStdString(), QString::fromUtf8(expected).toStdString());
}

TEST(XmlFormExamples, Compact)
{
    auto note = hiNote();
    const QByteArray expected =
        xmlText(xmlHead(QStringLiteral("signature=\"TSerializableObject-signature\" version=\"4\" flags=\"Compact\""))
                + QStringList{"<TNote>", "  <Title>Hi</Title>", "  <Size>5</Size>", "</TNote>"});
    EXPECT_EQ(QString::fromUtf8(SaveToBytes(*note, smXML, {sfCompact})).toStdString(),
              QString::fromUtf8(expected).toStdString());
}

TEST(XmlFormExamples, CompactWithValidation)
{
    auto note = hiNote();
    const QByteArray expected = xmlText(
        xmlHead(QStringLiteral(
            "signature=\"TSerializableObject-signature\" version=\"4\" flags=\"Compact,CompactValidation\""))
        + QStringList{"<TNote>",
                      "  <Title>Hi</Title>",
                      "  <Size>5</Size>",
                      "  <!--Do NOT edit beyond this line!-->",
                      "  <SerializationInfo>",
                      "    <TNote serInfo=\"ClassName:TNote;PropCount:2\">",
                      "      <Title serInfo=\"PropName:Title;PropIndex:0;ValueType:1\"/>",
                      "      <Size serInfo=\"PropName:Size;PropIndex:1;ValueType:2\"/>",
                      "    </TNote>",
                      "  </SerializationInfo>",
                      "</TNote>"});
    EXPECT_EQ(QString::fromUtf8(SaveToBytes(*note, smXML, {sfCompact, sfCompactValidation})).toStdString(),
              QString::fromUtf8(expected).toStdString());
}

TEST(XmlFormExamples, Version1)
{
    auto note = hiNote();
    const QString text = QString::fromUtf8(SaveToBytes(*note, smXML, {}, 1));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 12);
    EXPECT_EQ(lines[1], QStringLiteral("<!--signature=TSerializableObject-signature version=1 obscured=False-->"));
    EXPECT_EQ(lines[3], QStringLiteral("<object>"));
    EXPECT_EQ(lines[11], QStringLiteral("      <Title>Hi</Title>"));
    EXPECT_FALSE(text.contains(QStringLiteral("PropValue")));
}

TEST(XmlFormExamples, Version1FileRegistryKind)
{
    auto holder = create<TItemsHolder>();
    auto note = create<TNote>();
    note->SetTitle(QStringLiteral("x"));
    note->SetSize(1);
    holder->Items()->Add(note.release());
    const QByteArray expected = xmlText(
        xmlHead(QStringLiteral("signature=TSerializableObject-signature version=1 obscured=False"))
        + QStringList{"<object>",
                      "  <ClassName>TItemsHolder</ClassName>",
                      "  <PropCount>1</PropCount>",
                      "  <Properties>",
                      "    <0>",
                      "      <PropName>Items</PropName>",
                      "      <PropIndex>0</PropIndex>",
                      "      <ValueType>9</ValueType>",
                      "      <IsNil>False</IsNil>",
                      "      <Count>1</Count>",
                      "      <Elements>",
                      "        <0>",
                      "          <Obj som=\"2\">",
                      "            <ClassName>TNote</ClassName>",
                      "            <PropCount>2</PropCount>",
                      "            <Properties>",
                      "              <0>",
                      "                <PropName>Title</PropName>",
                      "                <PropIndex>0</PropIndex>",
                      "                <ValueType>1</ValueType>",
                      "                <Title>x</Title>",
                      "              </0>",
                      "              <1>",
                      "                <PropName>Size</PropName>",
                      "                <PropIndex>1</PropIndex>",
                      "                <ValueType>2</ValueType>",
                      "                <Size>1</Size>",
                      "              </1>",
                      "            </Properties>",
                      "          </Obj>",
                      "        </0>",
                      "      </Elements>",
                      "    </0>",
                      "  </Properties>",
                      "</object>"});
    EXPECT_EQ(QString::fromUtf8(SaveToBytes(*holder, smXML, {}, 1)).toStdString(),
              QString::fromUtf8(expected).toStdString());
}

TEST(XmlFormExamples, StringListNonCompactAndCompact)
{
    auto note = create<TNoteWithLines>();
    note->Lines()->Add(QStringLiteral("a"));
    note->Lines()->Add(QStringLiteral("b"));
    const QString full = QString::fromUtf8(SaveToBytes(*note, smXML, {}));
    const QString block = QStringList{"    <2>",
                                      "      <PropName>Lines</PropName>",
                                      "      <PropIndex>2</PropIndex>",
                                      "      <ValueType>8</ValueType>",
                                      "      <IsNil>False</IsNil>",
                                      "      <Count>2</Count>",
                                      "      <PropValue>",
                                      "        <0>",
                                      "          <Str>a</Str>",
                                      "          <Obj som=\"0\"/>",
                                      "        </0>",
                                      "        <1>",
                                      "          <Str>b</Str>",
                                      "          <Obj som=\"0\"/>",
                                      "        </1>",
                                      "      </PropValue>",
                                      "    </2>"}
                              .join(QStringLiteral("\r\n"));
    EXPECT_TRUE(full.contains(block)) << full.toStdString();

    const QString compact = QString::fromUtf8(SaveToBytes(*note, smXML, {sfCompact}));
    const QString compactBlock = QStringList{"  <Lines>",
                                             "    <0>",
                                             "      <Str>a</Str>",
                                             "      <Obj/>",
                                             "    </0>",
                                             "    <1>",
                                             "      <Str>b</Str>",
                                             "      <Obj/>",
                                             "    </1>",
                                             "  </Lines>"}
                                     .join(QStringLiteral("\r\n"));
    EXPECT_TRUE(compact.contains(compactBlock)) << compact.toStdString();
}

TEST(XmlFormExamples, CompactObjectListAndNilObject)
{
    auto holder = create<TItemsHolder>();
    auto note = create<TNote>();
    note->SetTitle(QStringLiteral("x"));
    note->SetSize(1);
    holder->Items()->Add(note.release());
    const QString compact = QString::fromUtf8(SaveToBytes(*holder, smXML, {sfCompact}));
    const QString block = QStringList{"  <Items>",
                                      "    <Obj>",
                                      "      <ClassName>TNote</ClassName>",
                                      "      <Title>x</Title>",
                                      "      <Size>1</Size>",
                                      "    </Obj>",
                                      "  </Items>"}
                              .join(QStringLiteral("\r\n"));
    EXPECT_TRUE(compact.contains(block)) << compact.toStdString();

    auto all = create<TAllTypes>();
    EXPECT_TRUE(QString::fromUtf8(SaveToBytes(*all, smXML, {sfCompact})).contains(QStringLiteral("<NilChild IsNil=\"True\"/>")));
}

TEST(XmlFormExamples, HeaderFlagsListAllThreeInOrder)
{
    auto note = hiNote();
    const QString text = QString::fromUtf8(SaveToBytes(*note, smXML, {sfCompactValidation, sfObscured, sfCompact}));
    EXPECT_TRUE(text.contains(QStringLiteral("flags=\"Obscured,Compact,CompactValidation\"")));
}

TEST(RttiXmlFormExamples, NestedNoteWithLines)
{
    auto note = create<TRttiNote>();
    note->SetTitle(QStringLiteral("Hi"));
    note->SetSize(5);
    note->Lines()->Add(QStringLiteral("a"));
    note->Lines()->Add(QString());
    auto child = create<TRttiNote>(note.get());
    child->SetTitle(QStringLiteral("x"));
    child->SetSize(1);
    note->SetChild(child.release());

    XmlDocument doc;
    XmlNode* root = doc.setRoot(QStringLiteral("settings"));
    root->setAttribute(QStringLiteral("UseRTTI"), QStringLiteral("True"));
    SaveToXML(*note, root);
    const QByteArray expected = xmlText({"<settings UseRTTI=\"True\">",
                                         "  <Title>Hi</Title>",
                                         "  <Size>5</Size>",
                                         "  <Lines>",
                                         "    <item>",
                                         "      <value>a</value>",
                                         "    </item>",
                                         "    <item/>",
                                         "  </Lines>",
                                         "  <Child classname=\"TRttiNote\">",
                                         "    <Title>x</Title>",
                                         "    <Size>1</Size>",
                                         "    <Lines/>",
                                         "    <Child IsNil=\"True\"/>",
                                         "  </Child>",
                                         "</settings>"});
    EXPECT_EQ(QString::fromUtf8(doc.toByteArray()).toStdString(), QString::fromUtf8(expected).toStdString());
}

} // namespace
} // namespace scribane::testing
