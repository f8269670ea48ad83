// The RTTI XML form: written by element name, read back by element name.

#include "format_classes.h"
#include "test_classes.h"

#include "persistence/rtti_xml_reader.h"
#include "persistence/rtti_xml_writer.h"
#include "persistence/xml_document.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// Builds a document from an XML literal for the read tests.
XmlDocument parsed(const char* xml)
{
    return XmlDocument::parse(QByteArray(xml));
}

// Saves a note with a child, reparses the written bytes, and loads them into an object that
// already holds a line and a child.
TEST(RttiXml, ExampleReadsBackIntoTheHeldObjects)
{
    auto note = create<TRttiNote>();
    note->SetTitle(QStringLiteral("Hi"));
    note->SetSize(5);
    note->Lines()->Add(QStringLiteral("a"));
    // An empty line checks that an empty item survives the round trip as an empty string.
    note->Lines()->Add(QString());
    auto child = create<TRttiNote>(note.get());
    child->SetTitle(QStringLiteral("x"));
    child->SetSize(1);
    note->SetChild(child.release());
    XmlDocument doc;
    SaveToXML(*note, doc.setRoot(QStringLiteral("settings")));
    // Reparsing the serialized bytes makes the load work from text rather than from the nodes that
    // were just written.
    const XmlDocument again = XmlDocument::parse(doc.toByteArray());

    auto loaded = create<TRttiNote>();
    // The existing "kept" line shows that string lists are appended to: kept, "a" and the empty
    // line give a count of 3.
    loaded->Lines()->Add(QStringLiteral("kept"));
    auto heldChild = create<TRttiNote>(loaded.get());
    TRttiNote* held = heldChild.get();
    loaded->SetChild(heldChild.release());
    LoadFromXML(*loaded, again.root());
    EXPECT_EQ(loaded->Title(), QStringLiteral("Hi"));
    EXPECT_EQ(loaded->Size(), 5);
    ASSERT_EQ(loaded->Lines()->Count(), 3);
    EXPECT_EQ(loaded->Lines()->Strings(1), QStringLiteral("a"));
    EXPECT_EQ(loaded->Lines()->Strings(2), QString());
    // The held child is filled in place instead of replaced, so the pointer stays the same and the
    // saved child's values land in it.
    EXPECT_EQ(loaded->Child(), held);
    EXPECT_EQ(held->Title(), QStringLiteral("x"));
    EXPECT_EQ(held->Child(), nullptr);
}

TEST(RttiXml, ValueTextsOfEveryKind)
{
    QLocale previous;
    // The German locale uses a decimal comma, so the expected "0.5" checks that numbers are
    // written independently of the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto all = create<TAllTypes>();
    all->SetFlag(true);
    all->SetLevel(TAllTypes::lvHigh);
    all->SetPlaces(TAllTypes::plBody | TAllTypes::plFooters);
    all->SetRatio(0.5);
    all->SetSmall(-2);
    XmlDocument doc;
    XmlNode* root = doc.setRoot(QStringLiteral("settings"));
    SaveToXML(*all, root);
    QLocale::setDefault(previous);
    // Booleans are written as "True", enums by identifier, and sets as identifiers separated by
    // commas. An empty string becomes an empty element, and a null object becomes an element with
    // IsNil="True".
    EXPECT_EQ(root->findElement(QStringLiteral("Flag"))->text(), QStringLiteral("True"));
    EXPECT_EQ(root->findElement(QStringLiteral("Level"))->text(), QStringLiteral("lvHigh"));
    EXPECT_EQ(root->findElement(QStringLiteral("Places"))->text(), QStringLiteral("plBody,plFooters"));
    EXPECT_EQ(root->findElement(QStringLiteral("Ratio"))->text(), QStringLiteral("0.5"));
    EXPECT_EQ(root->findElement(QStringLiteral("Small"))->text(), QStringLiteral("-2"));
    EXPECT_EQ(root->findElement(QStringLiteral("Text"))->text(), QString());
    EXPECT_EQ(root->findElement(QStringLiteral("NilChild"))->attribute(QStringLiteral("IsNil")), QStringLiteral("True"));

    auto loaded = create<TAllTypes>();
    LoadFromXML(*loaded, root);
    EXPECT_TRUE(loaded->Flag());
    EXPECT_EQ(loaded->Level(), TAllTypes::lvHigh);
    EXPECT_EQ(loaded->Places(), TAllTypes::plBody | TAllTypes::plFooters);
    EXPECT_EQ(loaded->Ratio(), 0.5);
    EXPECT_EQ(loaded->Small(), -2);
}

TEST(RttiXml, StoredAndPublishedNamesBothFill)
{
    auto kinds = create<TKindsObject>();
    XmlDocument doc;
    XmlNode* root = doc.setRoot(QStringLiteral("settings"));
    SaveToXML(*kinds, root);
    // The element takes the stored name, not the property name.
    EXPECT_TRUE(root->findElement(QStringLiteral("FindWhat")));
    EXPECT_FALSE(root->findElement(QStringLiteral("Search_Box")));

    const XmlDocument a = parsed("<settings><FindWhat>one</FindWhat><Unknown>skipped</Unknown></settings>");
    LoadFromXML(*kinds, a.root());
    EXPECT_EQ(kinds->SearchBox(), QStringLiteral("one"));
    // An unknown element is skipped without error and adds no property.
    EXPECT_FALSE(kinds->FindProp(QStringLiteral("Unknown")));
    const XmlDocument b = parsed("<settings><search_box>two</search_box></settings>");
    // On reading, the property name also matches, even in different case: "search_box" fills
    // Search_Box.
    LoadFromXML(*kinds, b.root());
    EXPECT_EQ(kinds->SearchBox(), QStringLiteral("two"));
}

TEST(RttiXml, FailuresNameThePropertyAndItsPositionPerLevel)
{
    auto object = create<TTestObject>();
    const XmlDocument flat = parsed("<settings><Text>t</Text><Count>abc</Count></settings>");
    try {
        LoadFromXML(*object, flat.root());
        FAIL();
    } catch (const Exception& e) {
        // The number in parentheses is the element's position among its siblings: Count follows
        // Text, so it is 1.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot set property value for: Count (1): 'abc' is not a valid integer value"));
    }
    // Values read before the failure stay set, because loading does not roll back.
    EXPECT_EQ(object->Text(), QStringLiteral("t"));

    auto holder = create<TTestHolder>();
    const XmlDocument nested = parsed("<settings><Child classname=\"TTestObject\"><Count>z</Count></Child></settings>");
    try {
        LoadFromXML(*holder, nested.root());
        FAIL();
    } catch (const Exception& e) {
        // Each nesting level adds its own prefix with its own position, so the inner Count and the
        // outer Child both show 0.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot set property value for: Child (0): Cannot set property value for: "
                                              "Count (0): 'z' is not a valid integer value"));
    }
}

// A value of a damaged or hostile file is quoted by its start and length:
// one bad value of a megabyte does not fill the message, the log or stderr.
TEST(RttiXml, AHugeBadValueIsQuotedByItsStartAndLength)
{
    auto object = create<TTestObject>();
    // The bad value is 1,000,000 characters long. The message quotes only its first 200 characters
    // and then the total length.
    const QString huge = QString(500000, QLatin1Char('9')) + QString(500000, QLatin1Char('x'));
    const XmlDocument document = XmlDocument::parse(("<settings><Count>" + huge + "</Count></settings>").toUtf8());
    try {
        LoadFromXML(*object, document.root());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot set property value for: Count (0): '%1... (1000000 characters)' is not a "
                                              "valid integer value")
                                   .arg(QString(200, QLatin1Char('9'))));
    }
}

// Items is cleared and refilled from three item elements, so the earlier object is gone, while
// Lines keeps "old" and gains "a" and an empty line.
TEST(RttiXml, ObjectListsAreReplacedAndStringListsAppended)
{
    auto holder = create<TTestHolder>();
    holder->Items()->Add(create<TTestObject>().release());
    holder->Lines()->Add(QStringLiteral("old"));
    const XmlDocument doc = parsed("<settings>"
                                   "<Lines><item><value>a</value></item><item/></Lines>"
                                   "<Items><item classname=\"TTestObject\"><Count>3</Count></item>"
                                   "<item IsNil=\"True\"/><item classname=\"TNoSuchClass\"><X>1</X></item></Items>"
                                   "</settings>");
    LoadFromXML(*holder, doc.root());
    ASSERT_EQ(holder->Lines()->Count(), 3);
    EXPECT_EQ(holder->Lines()->Strings(1), QStringLiteral("a"));
    ASSERT_EQ(holder->Items()->Count(), 3);
    auto* first = qobject_cast<TTestObject*>(holder->Items()->Items(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Count(), 3);
    // An item with IsNil="True" becomes a null entry in the list.
    EXPECT_EQ(holder->Items()->Items(1), nullptr);
    // An unknown class name gives a placeholder TSerializableObject that records the name but
    // loads no properties, so its X element is dropped.
    auto* anonymous = qobject_cast<TSerializableObject*>(holder->Items()->Items(2));
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->ActualClassName(), QStringLiteral("TNoSuchClass"));
    EXPECT_EQ(anonymous->AllPropertyCount(), 0);
}

} // namespace
} // namespace scribane::testing
