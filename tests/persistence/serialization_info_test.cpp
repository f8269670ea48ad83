/*
 * Exercises the cursor that serialization walks over XML, and the save flags it carries as a set,
 * as text and as bits. The cursor keeps a current node with its parent, an attribute index, and
 * stacks of instances and properties. The save and load variants also track a validation tree
 * under a SerializationInfo element: saving grows it and loading follows it by name. Nodes are
 * entered with SetXmlNode and left with SetXmlNode(nullptr), so calls pair up like a stack. Static
 * helpers build and read the semicolon-separated serInfo text.
 */
#include "persistence/serialization_info.h"

#include "persistence/xml_document.h"
#include "test_classes.h"

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

TEST(SerializationInfoTest, FlagsAsString)
{
    TSerializationInfo info;
    // A fresh info uses version 4 and has no flags.
    EXPECT_EQ(info.Version, 4);
    EXPECT_EQ(info.FlagsAsString(), "");
    info.SetSaveFlags({sfCompactValidation, sfCompact});
    // Text lists flags in a fixed order, Obscured, Compact, CompactValidation, whatever order they
    // were given in.
    EXPECT_EQ(info.FlagsAsString(), "Compact,CompactValidation");
    info.SetSaveFlags({sfObscured, sfCompact, sfCompactValidation});
    EXPECT_EQ(info.FlagsAsString(), "Obscured,Compact,CompactValidation");
    // Parsing accepts comma-separated names with spaces after the commas.
    info.SetFlagsAsString("Obscured, Compact");
    EXPECT_EQ(info.SaveFlags(), TSerializationFlags({sfObscured, sfCompact}));
    EXPECT_TRUE(info.Obscured());
    EXPECT_TRUE(info.Compact());
    EXPECT_FALSE(info.HasSerInfo());
    info.SetFlagsAsString("");
    EXPECT_TRUE(info.SaveFlags().isEmpty());
    // An unknown flag name raises ERangeError.
    EXPECT_THROW(info.SetFlagsAsString("Compact,Shiny"), ERangeError);
}

TEST(SerializationInfoTest, FlagsAsInt64)
{
    TSerializationInfo info;
    // 7 sets all three flags and Obscured alone gives 1. 8 carries none of those bits, so it
    // yields the empty set.
    info.SetFlagsAsInt64(7);
    EXPECT_EQ(info.SaveFlags(), TSerializationFlags({sfObscured, sfCompact, sfCompactValidation}));
    EXPECT_EQ(info.FlagsAsInt64(), 7);
    info.SetFlagsAsInt64(8);
    EXPECT_TRUE(info.SaveFlags().isEmpty());
    info.SetObscured(true);
    EXPECT_EQ(info.FlagsAsInt64(), 1);
    info.SetObscured(false);
    EXPECT_EQ(info.FlagsAsInt64(), 0);
}

TEST(SerializationInfoTest, FlagsOfAnUnsupportedVersionAreStoredAndRefused)
{
    TSerializationInfo info;
    info.Version = 0;
    try {
        // With version 0 SetSaveFlags throws, but only after storing the flags, so Compact reads
        // true afterwards.
        info.SetSaveFlags({sfCompact});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Not implemented: 0");
    }
    EXPECT_TRUE(info.Compact());
}

TEST(SerializationInfoTest, WalksElementChildrenSkippingText)
{
    // The text between a and b is skipped by the child walk.
    XmlDocument doc = XmlDocument::parse("<r><a/>text<b/></r>");
    TSerializationInfo info;
    // XmlNode throws EListError before any node has been entered.
    EXPECT_THROW(info.XmlNode(), EListError);
    info.SetXmlNode(doc.root());
    // The root was entered directly, so it has no parent.
    EXPECT_EQ(info.XMLParent(), nullptr);
    info.SetFirstChild();
    EXPECT_EQ(info.XmlNode()->name(), "a");
    EXPECT_EQ(info.XMLParent(), doc.root());
    // Leaving a first returns to the root level, and SetNextChild then moves on to b.
    info.SetXmlNode(nullptr);
    info.SetNextChild();
    EXPECT_EQ(info.XmlNode()->name(), "b");
    info.SetXmlNode(nullptr);
    info.SetNextChild(); // past the last child: leaves the parent level
    EXPECT_FALSE(info.HasXmlNode());
}

TEST(SerializationInfoTest, EnteringANodeElsewhereRecordsItsOwnParent)
{
    XmlDocument doc = XmlDocument::parse("<r><a><deep/></a><b/></r>");
    TSerializationInfo info;
    info.SetXmlNode(doc.root()->findElement("b"));
    XmlNode* deep = doc.root()->findElementDeep("deep");
    // The recorded parent is deep's real parent a, not the previously current b.
    info.SetXmlNode(deep);
    EXPECT_EQ(info.XmlNode(), deep);
    EXPECT_EQ(info.XMLParent(), doc.root()->findElement("a"));
}

TEST(SerializationInfoTest, AttributeCursor)
{
    XmlDocument doc = XmlDocument::parse("<r x='1' y='2'><c/></r>");
    TSerializationInfo info;
    info.SetXmlNode(doc.root());
    // Entering a node puts the attribute cursor on its first attribute.
    EXPECT_EQ(info.XmlNodeAttributeName(), "x");
    info.SetNextAttribute();
    EXPECT_EQ(info.XmlNodeAttributeValue(), "2");
    info.SetNextAttribute();
    // Moving past the last attribute sets the index to -1, and entering c, which has no
    // attributes, does the same.
    EXPECT_EQ(info.XmlNodeAttribute, -1);
    info.SetXmlNode(doc.root()->findElement("c"));
    EXPECT_EQ(info.XmlNodeAttribute, -1);
}

TEST(SerializationInfoTest, SaveCursorGrowsTheValidationTreeInStep)
{
    XmlDocument doc;
    XmlNode* root = doc.setRoot("object");
    XmlNode* serInfo = root->appendElement("SerializationInfo");
    TSaveSerializationInfo info;
    info.SetSaveFlags({sfCompact, sfCompactValidation});
    info.PushSerInfo(serInfo);
    // With CompactValidation, entering the root creates its mirror, object, under the pushed
    // SerializationInfo element.
    info.SetXmlNode(root);
    // A node that becomes current gets its mirror when entered; a value
    // element made with NodeNew gets one at once.
    info.SetXmlNode(info.XmlNode()->appendElement("Properties"));
    EXPECT_EQ(info.SerInfoRoot(), serInfo);
    EXPECT_EQ(info.SerInfo()->name(), "Properties");
    // NodeNew adds Title and its mirror without making Title current, so the two
    // SetXmlNode(nullptr) calls below leave Properties and then the root.
    info.NodeNew("Title");
    info.SetXmlNode(nullptr);
    info.SetXmlNode(nullptr);
    const XmlNode* mirror = serInfo->findElement("object");
    ASSERT_NE(mirror, nullptr);
    ASSERT_EQ(mirror->elementCount(), 1);
    EXPECT_EQ(mirror->elementAt(0)->name(), "Properties");
    ASSERT_EQ(mirror->elementAt(0)->elementCount(), 1);
    EXPECT_EQ(mirror->elementAt(0)->elementAt(0)->name(), "Title");
    // With both levels left, the mirror cursor is back at the SerializationInfo element.
    EXPECT_EQ(info.SerInfo(), serInfo);
}

TEST(SerializationInfoTest, LoadCursorFollowsTheValidationTreeByName)
{
    XmlDocument doc = XmlDocument::parse(
        "<TNote><Title/><SerializationInfo><TNote serInfo='ClassName:TNote'><Title serInfo='PropName:Title'/></TNote>"
        "</SerializationInfo></TNote>");
    TLoadSerializationInfo info;
    info.SetSaveFlags({sfCompact, sfCompactValidation});
    info.PushSerInfo(doc.root()->findElement("SerializationInfo"));
    // Entering the root moves the load cursor from the pushed SerializationInfo to the mirror
    // matching the root's name, TNote.
    info.SetXmlNode(doc.root());
    EXPECT_EQ(info.SerInfo()->attribute("serInfo"), "ClassName:TNote");
    // Entering Title through SetFirstChild also moves to the Title mirror.
    info.SetFirstChild();
    EXPECT_EQ(info.SerInfo()->attribute("serInfo"), "PropName:Title");
    info.SetXmlNode(nullptr);
    info.SetXmlNode(nullptr);
    // Leaving both levels returns to depth 1, the pushed SerializationInfo.
    EXPECT_EQ(info.SerInfoDepth(), 1);

    TLoadSerializationInfo empty;
    empty.SetSaveFlags({sfCompactValidation});
    empty.SetXmlNode(doc.root());
    empty.SetXmlNode(nullptr);
    // Without a pushed validation tree the depth stays 0 while nodes are entered and left.
    EXPECT_EQ(empty.SerInfoDepth(), 0);
}

TEST(SerializationInfoTest, InstanceAndPropertyStacks)
{
    auto holder = create<TTestHolder>();
    TSerializationInfo info;
    EXPECT_EQ(info.CurrentInstance(), nullptr);
    // Each SetCurrentInstance pushes and null pops, so the two nulls below undo the two pushes.
    info.SetCurrentInstance(holder.get());
    info.SetCurrentInstance(holder->Child());
    EXPECT_EQ(info.CurrentInstance(), holder->Child());
    EXPECT_EQ(info.PreviousInstance(), holder.get());
    EXPECT_FALSE(info.CurrentInstanceIsListElement());
    // The instance counts as a list element only while the current property is Items, an object
    // list.
    info.SetCurrentProperty(holder->FindProp("Items"));
    EXPECT_TRUE(info.CurrentInstanceIsListElement());
    info.SetCurrentProperty(nullptr);
    info.SetCurrentInstance(nullptr);
    info.SetCurrentInstance(nullptr);
    EXPECT_EQ(info.CurrentInstance(), nullptr);
    EXPECT_EQ(info.CurrentProperty(), nullptr);
}

TEST(SerializationInfoTest, SerInfoText)
{
    // The list alternates keys and values; each pair becomes key:value, and pairs are joined by
    // semicolons.
    EXPECT_EQ(TSerializationInfo::BuildSerInfo({"PropName", "Title", "PropIndex", "0"}), "PropName:Title;PropIndex:0");
    XmlDocument doc;
    XmlNode* node = doc.setRoot("n");
    TSerializationInfo::AddSerInfo(node, {"ClassName", "TNote"});
    // AddSerInfo appends to an existing serInfo attribute rather than replacing it.
    TSerializationInfo::AddSerInfo(node, {"PropCount", "2"});
    EXPECT_EQ(node->attribute("serInfo"), "ClassName:TNote;PropCount:2");

    const QString text = "PropName:Count;PropIndex:2";
    EXPECT_EQ(TSerializationInfo::GetSerInfoValue(text, "PropIndex"), "2");
    EXPECT_EQ(TSerializationInfo::GetSerInfoValue(text, "Count"), "2"); // found inside the first value
    // A default given as the third argument is returned when the name is absent. Without one, an
    // absent name throws, and the message gives both the name and the text.
    EXPECT_EQ(TSerializationInfo::GetSerInfoValue(text, "ValueType", QStringLiteral("-1")), "-1");
    try {
        TSerializationInfo::GetSerInfoValue(text, "ValueType");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  "Invalid serInfo. Cannot find data name \"ValueType\" in serInfo \"PropName:Count;PropIndex:2\"");
    }
}

} // namespace
} // namespace scribane::testing
