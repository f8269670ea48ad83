/*
 * Exercises the class registry and the shared object operations of the serialization layer. It
 * covers creating instances by name, by class info or for a load, anonymous objects that keep an
 * unknown class name, and deep Clone, CopyFrom and Equals over a holder with a nested object, an
 * object list, a string list with an attached object and a dynamic record. The fixture registers
 * TTestObject and TTestHolder before each test so that name lookups find them, and filledHolder
 * builds the sample that most tests copy, compare or snapshot. Further tests cover backslash
 * property paths, version checks over held objects and LinkUnder passing load facts down to held
 * objects.
 */
#include "persistence/serialization_info.h"
#include "test_classes.h"

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

class ObjectCreationTest : public ::testing::Test {
protected:
    // Runs before each test; every lookup of TTestObject or TTestHolder by name below relies on
    // this registration.
    void SetUp() override
    {
        RegisterClass<TTestObject>();
        RegisterClass<TTestHolder>();
    }
};

// A holder with a nested object, two list items, two lines and a dynamic record.
std::unique_ptr<TTestHolder> filledHolder()
{
    auto holder = create<TTestHolder>();
    holder->SetTitle("outer");
    holder->Child()->SetText("nested");
    holder->Child()->SetLevel(TTestObject::lvHigh);
    auto first = create<TTestObject>();
    first->SetCount(1);
    holder->Items()->Add(first.release());
    // A nil item keeps its slot, so Items counts two; the clone test checks that the slot comes
    // through as nil.
    holder->Items()->Add(nullptr);
    auto attached = create<TTestObject>();
    attached->SetCaption("attached");
    // The released object has no other owner after this, so the line's object is held only by the
    // list.
    holder->Lines()->AddObject("one", attached.release());
    holder->Lines()->Add("two");
    // A dynamic record with no object; Clone(false) drops it and a fresh TTestHolder lacks it,
    // which the tests use to tell copy modes apart.
    holder->AddProperty("Extra", svtString, "dynamic", nullptr);
    return holder;
}

TEST_F(ObjectCreationTest, AnUnknownClassNameGivesAnAnonymousObjectThatKeepsIt)
{
    // An unregistered name still yields an object: the plain base class, carrying the requested
    // name as ActualClassName and holding no records.
    auto object = ownedAs<TSerializableObject>(CreateNewInstance("TGoneLongAgo"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ShortClassName(object.get()), "TSerializableObject");
    EXPECT_EQ(object->ActualClassName(), "TGoneLongAgo");
    EXPECT_TRUE(object->IsAnonymous());
    // Anonymous but not unknown: as the comparability test shows, IsUnknown holds only for
    // anonymous objects named after the base classes themselves.
    EXPECT_FALSE(object->IsUnknown());
    EXPECT_EQ(object->AllPropertyCount(), 0);
}

TEST_F(ObjectCreationTest, KnownNamesGiveTheirClasses)
{
    // Lookups by name ignore case, so lowercase names find TStringList and TTestObject.
    auto strings = CreateNewInstance("tstringlist");
    EXPECT_NE(qobject_cast<TStringList*>(strings.get()), nullptr);
    auto list = ownedAs<TObjectList>(CreateNewInstance("TObjectList"));
    ASSERT_NE(list, nullptr);
    // A list made by name owns its items by default.
    EXPECT_TRUE(list->OwnsObjects());
    auto object = ownedAs<TTestObject>(CreateNewInstance("ttestobject"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Count(), 7); // constructed completely
    EXPECT_FALSE(object->IsAnonymous());
    EXPECT_EQ(object->ActualClassName(), "TTestObject");

    // GetClass finds only registered classes, while FindClassByName also finds a class once an
    // instance of it has been created, as create<TKindsObject> does here.
    EXPECT_EQ(GetClass("TTESTHOLDER"), ClassOf<TTestHolder>());
    EXPECT_EQ(GetClass("TKindsObject"), nullptr);
    EXPECT_EQ(FindClassByName("tkindsobject"), nullptr);
    create<TKindsObject>(); // made known, not registered
    EXPECT_EQ(FindClassByName("tkindsobject"), ClassOf<TKindsObject>());
    // Unlike the lookups above, which return nil, FindClass throws EClassNotFound for a name it
    // cannot resolve.
    try {
        FindClass("TNowhere");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.message(), "Class TNowhere not found");
    }
}

TEST_F(ObjectCreationTest, ClassesKnownOnlyByTheirMetaObjectAreConstructedThroughIt)
{
    // Class info taken from the Qt meta-object alone gets the generic XML root name "object" and
    // is found by name afterwards.
    const TClassInfo* info = ClassInfoOf(&TMetaOnlyObject::staticMetaObject);
    EXPECT_EQ(info->XmlRootName(), "object");
    auto object = ownedAs<TMetaOnlyObject>(CreateInstanceOfClass(info));
    ASSERT_NE(object, nullptr);
    // The checks on Constructed and Value expect the class's own initialization to have run, not a
    // bare allocation.
    EXPECT_TRUE(object->Constructed());
    EXPECT_EQ(object->Value(), 3);
    EXPECT_EQ(FindClassByName("TMetaOnlyObject"), info);
}

TEST_F(ObjectCreationTest, CreateInstanceForLoad)
{
    TLoadSerializationInfo info;
    // When the stored name matches the class, that class is created; another name gives an
    // anonymous object that keeps the name.
    auto same = CreateInstanceForLoad(ClassOf<TTestObject>(), info, "TTestObject");
    EXPECT_NE(qobject_cast<TTestObject*>(same.get()), nullptr);
    auto other = ownedAs<TSerializableObject>(CreateInstanceForLoad(ClassOf<TTestObject>(), info, "TOther"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->ActualClassName(), "TOther");

    // Class info with only a meta-object set cannot be constructed, and loading through it throws
    // the registration hint naming the class.
    TClassInfo unconstructible;
    unconstructible.MetaObject = &TTestObject::staticMetaObject;
    try {
        CreateInstanceForLoad(&unconstructible, info, "TTestObject");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "You must either call RegisterClass(TTestObject); in the initialization section of "
                               "the unit, or move the type declaration to the interface section.");
    }
}

TEST_F(ObjectCreationTest, UnknownObjectsCompareWithAnyPersistedObject)
{
    // Anonymous objects named TSerializableObject or TVersionedSerializableObject count as unknown
    // and compare with any persisted object either way round. One named after an existing class
    // counts as the same class, while one with a foreign name is neither the same class nor
    // comparable.
    auto unknown = TSerializableObject::CreateAnonymous("TSerializableObject");
    auto object = create<TTestObject>();
    auto standIn = TSerializableObject::CreateAnonymous("TTestObject");
    auto stranger = TSerializableObject::CreateAnonymous("TStranger");
    EXPECT_TRUE(unknown->IsUnknown());
    EXPECT_TRUE(TSerializableObject::CreateAnonymous("TVersionedSerializableObject")->IsUnknown());
    EXPECT_TRUE(TSerializableObject::AreComparable(unknown.get(), object.get()));
    EXPECT_TRUE(TSerializableObject::AreComparable(object.get(), unknown.get()));
    EXPECT_TRUE(TSerializableObject::SameClass(standIn.get(), object.get()));
    EXPECT_TRUE(TSerializableObject::SameClass(object.get(), standIn.get()));
    EXPECT_FALSE(TSerializableObject::SameClass(stranger.get(), object.get()));
    EXPECT_FALSE(TSerializableObject::AreComparable(stranger.get(), object.get()));
}

TEST_F(ObjectCreationTest, CloneCopyFromAndEqualsHoldForANestedObject)
{
    auto holder = filledHolder();
    // Clone(true) carries the dynamic record along; Equals is checked in both directions.
    auto clone = ownedAs<TTestHolder>(holder->Clone(true));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->Equals(holder.get()));
    EXPECT_TRUE(holder->Equals(clone.get()));
    // Deep copies: nothing is shared but the dynamic record's object.
    EXPECT_NE(clone->Child(), holder->Child());
    EXPECT_EQ(clone->Child()->Text(), "nested");
    EXPECT_EQ(clone->Child()->Level(), TTestObject::lvHigh);
    ASSERT_EQ(clone->Items()->Count(), 2);
    // Distinct pointers with equal content show that list items are copied, not shared.
    EXPECT_NE(clone->Items()->Items(0), holder->Items()->Items(0));
    EXPECT_EQ(qobject_cast<TTestObject*>(clone->Items()->Items(0))->Count(), 1);
    // The nil slot is cloned as nil, not dropped, so the count stays two.
    EXPECT_EQ(clone->Items()->Items(1), nullptr);
    ASSERT_EQ(clone->Lines()->Count(), 2);
    EXPECT_EQ(qobject_cast<TTestObject*>(clone->Lines()->Objects(0))->Caption(), "attached");
    EXPECT_NE(clone->Lines()->Objects(0), holder->Lines()->Objects(0));
    EXPECT_EQ(clone->FindProp("Extra")->Value, QVariant("dynamic"));

    auto target = create<TTestHolder>();
    EXPECT_FALSE(target->Equals(holder.get())); // the dynamic record is missing
    // CopyFrom with true brings the dynamic record over, after which the two objects compare
    // equal.
    target->CopyFrom(holder.get(), true);
    EXPECT_TRUE(target->Equals(holder.get()));

    // Every difference counts.
    clone->Child()->SetText("NESTED");
    EXPECT_FALSE(clone->Equals(holder.get()));
    clone->Child()->SetText("nested");
    qobject_cast<TTestObject*>(clone->Lines()->Objects(0))->SetCaption("other");
    EXPECT_FALSE(clone->Equals(holder.get()));
    qobject_cast<TTestObject*>(clone->Lines()->Objects(0))->SetCaption("attached");
    // Deleting the nil item and appending nil again restores the list, so only the Extra edit
    // below makes the last difference.
    clone->Items()->Delete(1);
    EXPECT_FALSE(clone->Equals(holder.get()));
    clone->Items()->Add(nullptr);
    clone->FindProp("Extra")->Value = "changed";
    EXPECT_FALSE(clone->Equals(holder.get()));
}

TEST_F(ObjectCreationTest, CloneWithoutMissingPropertiesLeavesDynamicRecordsOut)
{
    auto holder = filledHolder();
    // Without missing properties Extra is not copied, and that alone makes Equals fail.
    auto clone = holder->Clone(false);
    EXPECT_EQ(clone->FindProp("Extra"), nullptr);
    EXPECT_FALSE(clone->Equals(holder.get()));
}

TEST_F(ObjectCreationTest, AnonymousClones)
{
    auto anonymous = TSerializableObject::CreateAnonymous("TGone");
    TStringList shared;
    // The list record points at a stack object; the full clone keeps that same pointer instead of
    // copying the list.
    anonymous->AddProperty("Text", svtString, "x", nullptr);
    anonymous->AddProperty("List", svtStringList, QVariant(), &shared);
    // An anonymous clone without missing properties has no records and no longer reports itself as
    // anonymous.
    auto bare = anonymous->Clone(false);
    EXPECT_EQ(bare->AllPropertyCount(), 0);
    EXPECT_FALSE(bare->IsAnonymous());
    auto full = anonymous->Clone(true);
    ASSERT_EQ(full->AllPropertyCount(), 2);
    EXPECT_EQ(full->FindProp("List")->ObjectValue, &shared);
    EXPECT_EQ(full->FindProp("Text")->Value, QVariant("x"));
}

TEST_F(ObjectCreationTest, CopyFromOntoAnAnonymousObjectTakesThePublishedValues)
{
    auto source = filledHolder();
    // Copying onto an anonymous object turns the published values and the dynamic record into five
    // records; object values are shared by pointer, and the result still equals the source.
    auto standIn = TSerializableObject::CreateAnonymous("TTestHolder");
    standIn->CopyFrom(source.get(), true);
    ASSERT_EQ(standIn->AllPropertyCount(), 5);
    EXPECT_EQ(standIn->FindProp("Title")->Value, QVariant("outer"));
    EXPECT_EQ(standIn->FindProp("Child")->ObjectValue, source->Child()); // shared, not copied
    EXPECT_EQ(standIn->FindProp("Extra")->Value, QVariant("dynamic"));
    EXPECT_TRUE(standIn->Equals(source.get()));
}

TEST_F(ObjectCreationTest, CopyFromAppendsToListsThatHoldItems)
{
    auto source = filledHolder();
    auto target = create<TTestHolder>();
    // Lists that already hold items get the source items appended: one existing item plus two
    // copied gives three, and "zero" stays first, ahead of "one" and "two".
    target->Items()->Add(create<TTestObject>().release());
    target->Lines()->Add("zero");
    target->CopyFrom(source.get(), false);
    EXPECT_EQ(target->Items()->Count(), 3);
    ASSERT_EQ(target->Lines()->Count(), 3);
    EXPECT_EQ(target->Lines()->Strings(0), "zero");
    EXPECT_EQ(target->Lines()->Strings(2), "two");
    EXPECT_EQ(target->Title(), "outer");
}

TEST_F(ObjectCreationTest, CopyFromFillsAnEmptyObjectProperty)
{
    auto source = filledHolder();
    // A TUnmanagedHolder starts with empty object properties; CopyFrom creates the child and the
    // lists and fills them.
    auto target = create<TUnmanagedHolder>();
    target->CopyFrom(source.get(), false);
    ASSERT_NE(target->Child(), nullptr);
    EXPECT_EQ(target->Child()->Text(), "nested");
    ASSERT_NE(target->Lines(), nullptr);
    EXPECT_EQ(target->Lines()->Count(), 2);
    // Unmanaged: the copies belong to the target's lists, the target does not own them.
    std::unique_ptr<QObject> child(target->Child());
    std::unique_ptr<QObject> lines(target->Lines());
    // Items is wrapped as well, so all three created objects are deleted when the test ends.
    std::unique_ptr<QObject> items(target->Items());
}

TEST_F(ObjectCreationTest, EqualsEdgeCases)
{
    auto a = create<TTestObject>();
    auto b = create<TTestObject>();
    // An object equals itself and a fresh object of its class; text is compared case-sensitively,
    // and a string list, nil and another class all compare unequal.
    EXPECT_TRUE(a->Equals(a.get()));
    EXPECT_TRUE(a->Equals(b.get()));
    a->SetText("Value");
    b->SetText("value");
    EXPECT_FALSE(a->Equals(b.get()));
    TStringList strings;
    EXPECT_FALSE(a->Equals(&strings));
    EXPECT_FALSE(a->Equals(nullptr));
    auto holder = create<TTestHolder>();
    EXPECT_FALSE(a->Equals(holder.get()));
}

TEST_F(ObjectCreationTest, PathsReachNestedProperties)
{
    auto outer = create<TTestHolder>();
    outer->Child()->SetCount(3);
    // Inner points back at outer itself, so the path Inner\Child\Count loops round to the same
    // child and reads 3.
    outer->AddProperty("Inner", svtSerializableObject, QVariant(), outer.get());
    // An unset Title reads as an empty string, not as an invalid variant.
    EXPECT_EQ(outer->GetPropertyValue("Title"), QVariant(QString()));
    EXPECT_EQ(outer->GetPropertyValue("Child\\Count"), QVariant(3));
    // Path segments are matched regardless of case.
    EXPECT_EQ(outer->GetPropertyValue("inner\\child\\count"), QVariant(3));
    EXPECT_EQ(outer->GetPropertyValue("Child\\Level").toInt(), TTestObject::lvLow);
    // GetObjectFor returns the object that holds the last segment of the path.
    EXPECT_EQ(outer->GetObjectFor("Child\\Count"), outer->Child());
    // A path whose middle object is missing and one whose final property is missing give different
    // messages.
    try {
        outer->GetPropertyValue("Inner\\Nothing\\Count");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Cannot find object for property Inner\\Nothing\\Count");
    }
    try {
        outer->GetPropertyValue("Child\\Nothing");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Cannot find property Child\\Nothing");
    }
    outer->DeleteProperty("Inner");
}

TEST_F(ObjectCreationTest, CheckSupportedVersionWalksHeldObjects)
{
    auto holder = filledHolder();
    EXPECT_NO_THROW(holder->CheckSupportedVersion());
    // A string list among the items passes the check at version 4.
    holder->Items()->Add(new TStringList());
    EXPECT_NO_THROW(holder->CheckSupportedVersion(4));
    // A plain TComponent item fails the check, and its class name appears in the message.
    holder->Items()->Add(new TComponent());
    try {
        holder->CheckSupportedVersion();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Not implemented: TComponent");
    }
    auto anonymous = TSerializableObject::CreateAnonymous("X");
    // A record of unknown value type also fails the check, with ENotImplemented.
    anonymous->AddProperty("Odd", svtUnknown, QVariant(), nullptr);
    EXPECT_THROW(anonymous->CheckSupportedVersion(), ENotImplemented);
}

TEST_F(ObjectCreationTest, LinkUnderHandsTheFileFactsDown)
{
    auto holder = filledHolder();
    holder->SetLoadedVersion(1);
    holder->SetLoadedFromFileRegistry(true);
    holder->SetLoadedFlags({sfCompact});
    holder->SetLoadedMode(smXML);
    // Linking the holder under itself copies version, registry origin, flags and mode to each held
    // object, here the child, the first list item and the line's object, which then report version
    // 1 as their serialization version.
    holder->LinkUnder(holder.get());
    for (TSerializableObject* held : {static_cast<TSerializableObject*>(holder->Child()),
                                      qobject_cast<TSerializableObject*>(holder->Items()->Items(0)),
                                      qobject_cast<TSerializableObject*>(holder->Lines()->Objects(0))}) {
        EXPECT_EQ(held->LoadedVersion(), 1);
        EXPECT_TRUE(held->LoadedFromFileRegistry());
        EXPECT_EQ(held->LoadedFlags(), TSerializationFlags({sfCompact}));
        EXPECT_EQ(held->LoadedMode(), smXML);
        EXPECT_EQ(held->GetSerializationVersion(), 1);
    }
}

TEST_F(ObjectCreationTest, AnonymousSnapshotOfAnyObject)
{
    auto holder = filledHolder();
    holder->SetName("holderName");
    // A snapshot taken with true leaves the component's own properties out, giving four records
    // for the published ones; object values are shared by pointer.
    auto snapshot = TSerializableObject::CreateAnonymous(holder.get(), true);
    EXPECT_EQ(snapshot->ActualClassName(), "TTestHolder");
    ASSERT_EQ(snapshot->AllPropertyCount(), 4);
    EXPECT_EQ(snapshot->FindProp("Title")->Value, QVariant("outer"));
    EXPECT_EQ(snapshot->FindProp("Child")->ObjectValue, holder->Child());
    EXPECT_EQ(snapshot->FindProp("Lines")->ValueType, svtStringList);
    EXPECT_FALSE(snapshot->Equals(holder.get())); // the holder has a dynamic record more
    holder->DeleteProperty("Extra");
    EXPECT_TRUE(snapshot->Equals(holder.get()));
    EXPECT_TRUE(holder->Equals(snapshot.get()));

    // With false the component's properties are included too, Name among them, for six records.
    auto withComponent = TSerializableObject::CreateAnonymous(holder.get(), false);
    EXPECT_EQ(withComponent->AllPropertyCount(), 6);
    EXPECT_EQ(withComponent->FindProp("Name")->Value, QVariant("holderName"));

    auto bad = CreateAnonymousOf<TBadHolder>("TBadHolder");
    // A property the snapshot cannot hold comes out as a string record with the value
    // "[unsupported]".
    auto badSnapshot = TSerializableObject::CreateAnonymous(bad.get(), true);
    EXPECT_EQ(badSnapshot->FindProp("Other")->ValueType, svtString);
    EXPECT_EQ(badSnapshot->FindProp("Other")->Value, QVariant("[unsupported]"));
}

} // namespace
} // namespace scribane::testing
