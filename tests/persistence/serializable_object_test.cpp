/*
 * Checks how a serializable object describes its properties. Construction builds one record per
 * published property, base class first, with its value type, owner and flags, and runs each setter
 * once. Values are then read and written through the records and the property-info helpers: sets
 * and enumerations go by name or number, dates as day counts, and numbers as text with a decimal
 * point. Later cases cover dynamic properties added after construction, persist-name mapping,
 * serialization versions, attribute mode, and root and container element names. Each test builds
 * its own objects with create<>; the only shared state touched is the default locale, which one
 * case swaps and restores.
 */
#include "test_classes.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace scribane::testing {
namespace {

// One expected record: the property name as Latin-1 text and the value type its record must
// report.
struct ExpectedRecord {
    const char* name;
    TSerializableValueType type;
};

// Name and Tag get no records, while the eight published properties appear in declaration order
// with base-class properties first.
TEST(SerializableObjectTest, RecordsFollowDeclarationOrderBaseFirstWithoutNameAndTag)
{
    auto object = create<TTestObject>();
    const std::vector<ExpectedRecord> expected = {
        {"Caption", svtString}, {"Text", svtString}, {"Count", svtInteger}, {"Places", svtString},
        {"Level", svtString},   {"Size", svtWord},   {"Mask", svtInteger},  {"Enabled", svtBoolean},
    };
    // ASSERT rather than EXPECT, so the loop below never indexes expected past its end.
    ASSERT_EQ(object->AllPropertyCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < object->AllPropertyCount(); ++i) {
        SCOPED_TRACE(i);
        const TSerializableObjectProperty* record = object->AllProperty(i);
        EXPECT_EQ(record->Name, QString::fromLatin1(expected[static_cast<size_t>(i)].name));
        EXPECT_EQ(record->ValueType, expected[static_cast<size_t>(i)].type);
        // Records built at construction are published and carry no flags; dynamic records added
        // later are not published.
        EXPECT_TRUE(record->IsPublished());
        EXPECT_TRUE(record->Flags().isEmpty());
        // Owner is compared by pointer, so each record points back at the very object that built
        // it.
        EXPECT_EQ(record->Owner(), object.get());
    }
    EXPECT_EQ(object->FindProp("Name"), nullptr);
    EXPECT_EQ(object->FindProp("Tag"), nullptr);
    // PropertyNames gives lower-cased names, while each record's Name keeps the declared spelling.
    EXPECT_EQ(object->PropertyNames(),
              QStringList({"caption", "text", "count", "places", "level", "size", "mask", "enabled"}));
}

TEST(SerializableObjectTest, EverySimpleSetterRunsOnceDuringConstruction)
{
    auto object = create<TTestObject>();
    // Log counts setter calls by property name. Exactly one call each shows that construction
    // writes every simple property once.
    for (const char* name : {"Caption", "Text", "Count", "Places", "Level", "Size", "Mask", "Enabled"})
        EXPECT_EQ(object->Log.calls(QString::fromLatin1(name)), 1) << name;
    // Recorded defaults were written; the others kept their own values.
    EXPECT_EQ(object->Count(), 7);
    EXPECT_EQ(object->Places(), TTestObject::TPlaces(TTestObject::plBody | TTestObject::plFooters));
    EXPECT_EQ(object->Level(), TTestObject::lvLow);
    EXPECT_TRUE(object->Enabled());
    EXPECT_EQ(object->Text(), "initial");
    EXPECT_EQ(object->Size(), 12);
}

TEST(SerializableObjectTest, CurrentValueGivesEnumerationsAndSetsAsNumbers)
{
    auto object = create<TTestObject>();
    object->SetPlaces(TTestObject::plHeaders | TTestObject::plShapes);
    object->SetLevel(TTestObject::lvHigh);
    object->SetSize(65535);
    object->SetMask(4000000000u);
    // Places holds plHeaders and plShapes, and CurrentValue gives their combined bits, 0xA, rather
    // than member names.
    EXPECT_EQ(object->FindProp("places")->CurrentValue().toLongLong(), 0xA);
    // An enumeration comes out as its ordinal: lvHigh is 2.
    EXPECT_EQ(object->FindProp("level")->CurrentValue().toInt(), 2);
    // 65535 is the largest value a Word holds, so it reads back unchanged.
    EXPECT_EQ(object->FindProp("size")->CurrentValue().toInt(), 65535);
    // 4000000000 is above the signed 32-bit range, so it is read with toULongLong; the value comes
    // back whole.
    EXPECT_EQ(object->FindProp("mask")->CurrentValue().toULongLong(), 4000000000u);
    EXPECT_EQ(object->FindProp("enabled")->CurrentValue(), QVariant(true));
}

TEST(SerializableObjectTest, SetsAndEnumerationsReadAndWriteByName)
{
    auto object = create<TTestObject>();
    // PropInfoByName ignores case, so PLACES finds Places.
    const TPropInfo* places = object->PropInfoByName("PLACES");
    object->SetPlaces(TTestObject::plShapes | TTestObject::plBody | TTestObject::plHeaders);
    // With true as the third argument, GetPropValue gives names. The set is listed as plBody,
    // plHeaders, plShapes, not in the order the flags were combined, and is joined by commas with
    // no brackets or spaces.
    EXPECT_EQ(GetPropValue(object.get(), *places, true).toString(), "plBody,plHeaders,plShapes");
    // Set text may be bracketed, spaced and in any letter case, so plheaders still matches.
    SetPropValue(object.get(), *places, QStringLiteral("[plShapes, plheaders]"));
    EXPECT_EQ(object->Places(), TTestObject::TPlaces(TTestObject::plHeaders | TTestObject::plShapes));
    // An empty string clears the set, which then reads back as empty text.
    SetPropValue(object.get(), *places, QString());
    EXPECT_EQ(GetPropValue(object.get(), *places, true).toString(), "");
    EXPECT_THROW(SetPropValue(object.get(), *places, QStringLiteral("plNowhere")), EConvertError);

    const TPropInfo* level = object->PropInfoByName("Level");
    // Enumeration names match regardless of case, and reading back gives the declared spelling
    // lvHigh.
    SetPropValue(object.get(), *level, QStringLiteral("LVHIGH"));
    EXPECT_EQ(GetPropValue(object.get(), *level, true).toString(), "lvHigh");
    // A plain number is taken as the ordinal, and 0 is lvNone.
    SetPropValue(object.get(), *level, 0);
    EXPECT_EQ(object->Level(), TTestObject::lvNone);
    EXPECT_THROW(SetPropValue(object.get(), *level, QStringLiteral("lvMedium")), EConvertError);
    // A number that is none of the type's values (from a damaged stream) is
    // refused, by number or as text, and the value stays.
    EXPECT_THROW(SetPropValue(object.get(), *level, 77), EConvertError);
    // Text too large for any ordinal is refused the same way as 77, and Level keeps lvNone.
    EXPECT_THROW(SetPropValue(object.get(), *level, QStringLiteral("4000000000")), EConvertError);
    EXPECT_EQ(object->Level(), TTestObject::lvNone);

    const TPropInfo* enabled = object->PropInfoByName("Enabled");
    SetPropValue(object.get(), *enabled, QStringLiteral("False"));
    // Booleans read back by name, capitalised as False.
    EXPECT_EQ(GetPropValue(object.get(), *enabled, true).toString(), "False");
}

TEST(SerializableObjectTest, ValueTypesOfTheOtherKinds)
{
    auto object = create<TKindsObject>();
    struct Case {
        const char* name;
        TSerializableValueType type;
    } cases[] = {{"Name", svtString},  {"Big", svtInt64},  {"Ratio", svtFloat},
                 {"Any", svtString},   {"Letter", svtWord}, {"Tiny", svtWord}, {"Search_Box", svtString},
                 {"Stamp", svtFloat}};
    ASSERT_EQ(object->AllPropertyCount(), 8); // the ordinary "Name" is listed
    for (const Case& c : cases)
        EXPECT_EQ(object->FindProp(QString::fromLatin1(c.name))->ValueType, c.type) << c.name;
    EXPECT_EQ(object->Ratio(), 0.5);

    auto holder = create<TTestHolder>();
    // Class-typed properties get their own kinds: a serializable object, a string list and an
    // object list.
    EXPECT_EQ(holder->FindProp("Child")->ValueType, svtSerializableObject);
    EXPECT_EQ(holder->FindProp("Lines")->ValueType, svtStringList);
    EXPECT_EQ(holder->FindProp("Items")->ValueType, svtObjectList);
}

TEST(SerializableObjectTest, NumbersTakeTextWithAPointWhateverTheLocale)
{
    auto object = create<TKindsObject>();
    const QLocale previous;
    // The German locale uses a comma as decimal separator, yet "0.25" still parses, so number text
    // does not follow QLocale's default.
    QLocale::setDefault(QLocale(QLocale::German));
    SetPropValue(object.get(), *object->PropInfoByName("Ratio"), QStringLiteral("0.25"));
    // The previous default is restored straight after the call, so later tests see the locale they
    // expect.
    QLocale::setDefault(previous);
    EXPECT_EQ(object->Ratio(), 0.25);
    // Tiny accepts -2 even though its value type is svtWord.
    SetPropValue(object.get(), *object->PropInfoByName("Tiny"), -2);
    EXPECT_EQ(object->Tiny(), -2);
    // Trailing characters make the whole text invalid, so 12x is refused rather than read as 12.
    EXPECT_THROW(SetPropValue(object.get(), *object->PropInfoByName("Big"), QStringLiteral("12x")), EConvertError);
}

TEST(SerializableObjectTest, DatesAreDayCounts)
{
    // Each case pairs a day count with the date-time it stands for. The whole part counts days
    // from day zero and the fraction gives the time of day, so .5 is noon and .75 is 18:00. For
    // -1.25 the result is the day before day zero at 06:00: the size of the fraction sets the time
    // even when the count is negative.
    struct Case {
        double days;
        QDateTime when;
    } cases[] = {
        {44405.5, QDateTime(QDate(2021, 7, 28), QTime(12, 0))},
        {0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {2.75, QDateTime(QDate(1900, 1, 1), QTime(18, 0))},
    };
    auto object = create<TKindsObject>();
    const TPropInfo* stamp = object->PropInfoByName("Stamp");
    // Each case is checked both ways with the free functions, and again through Stamp, which holds
    // a date-time but reads and writes day counts.
    for (const Case& c : cases) {
        EXPECT_EQ(DaysToDateTime(c.days), c.when) << c.days;
        EXPECT_DOUBLE_EQ(DateTimeToDays(c.when), c.days);
        SetPropValue(object.get(), *stamp, c.days);
        EXPECT_EQ(object->Stamp(), c.when);
        // EXPECT_DOUBLE_EQ allows for rounding in the time part on the way back to a day count.
        EXPECT_DOUBLE_EQ(GetPropValue(object.get(), *stamp, true).toDouble(), c.days);
    }
    // Day counts given as text are accepted too.
    SetPropValue(object.get(), *stamp, QStringLiteral("44405.5"));
    EXPECT_EQ(object->Stamp(), cases[0].when);
    // A day count past any calendar date (as a damaged file may hold) is no date.
    for (const double days : {1e300, -1e300, 1e9, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(DaysToDateTime(days).isValid()) << days;
}

TEST(SerializableObjectTest, VariantAndCharacterProperties)
{
    auto object = create<TKindsObject>();
    SetPropValue(object.get(), *object->PropInfoByName("Any"), QStringLiteral("abc"));
    // The variant keeps the text as given, and CurrentValue returns it unchanged.
    EXPECT_EQ(object->Any(), QVariant("abc"));
    EXPECT_EQ(object->FindProp("Any")->CurrentValue(), QVariant("abc"));
    // Letter text is read as a code number, 233, not as a character; it is stored as U+00E9 and
    // CurrentValue gives the number back.
    SetPropValue(object.get(), *object->PropInfoByName("Letter"), QStringLiteral("233"));
    EXPECT_EQ(object->Letter(), QChar(0xE9));
    EXPECT_EQ(object->FindProp("Letter")->CurrentValue(), QVariant(233));
}

TEST(SerializableObjectTest, FindPropIgnoresCaseAndFindsNothingForAnEmptyName)
{
    auto object = create<TKindsObject>();
    // Lookup ignores case: search_box finds the record still named Search_Box.
    ASSERT_NE(object->FindProp("search_box"), nullptr);
    EXPECT_EQ(object->FindProp("search_box")->Name, "Search_Box");
    // FindProp returns null for an empty or unknown name, while PropInfoByName throws EListError
    // for an unknown one.
    EXPECT_EQ(object->FindProp(""), nullptr);
    EXPECT_EQ(object->FindProp("Missing"), nullptr);
    EXPECT_THROW(object->PropInfoByName("Missing"), EListError);
}

TEST(SerializableObjectTest, PersistNamesMapBothWays)
{
    auto object = create<TKindsObject>();
    const TPropInfo* searchBox = object->PropInfoByName("Search_Box");
    // Search_Box is persisted as FindWhat. GetUnPersistName maps back, and returns a name with no
    // mapping unchanged.
    EXPECT_EQ(object->GetPersistName(searchBox), "FindWhat");
    EXPECT_EQ(object->GetUnPersistName("FindWhat"), "Search_Box");
    EXPECT_EQ(object->GetUnPersistName("Other"), "Other");
    EXPECT_EQ(object->GetPropertyPersistName(object->FindProp("Search_Box")), "FindWhat");
    // A property without a mapping persists under its own name.
    EXPECT_EQ(object->GetPropertyPersistName(object->FindProp("Big")), "Big");
    // SetPersistName raises EListError both when the property already has a persist name and when
    // that persist name is already used by another property.
    EXPECT_THROW(object->SetPersistName("Search_Box", "Again"), EListError);
    EXPECT_THROW(object->SetPersistName("Big", "FindWhat"), EListError);
}

TEST(SerializableObjectTest, AClassWithoutPropertiesHasNoRecords)
{
    auto object = create<TEmptyObject>();
    EXPECT_EQ(object->AllPropertyCount(), 0);
    // AllProperty checks its index, so index 0 on an object with no records raises EListError.
    EXPECT_THROW(object->AllProperty(0), EListError);
}

TEST(SerializableObjectTest, AnUnsupportedClassPropertyFailsConstructionUnlessAnonymous)
{
    try {
        // Construction fails for a class-typed property of an unsupported class, and the message
        // names both the class and the property.
        create<TBadHolder>();
        FAIL() << "construction should fail";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Not implemented: TComponent for Other");
    }
    // CreateAnonymousOf builds the same class without failing, and keeps the unsupported property
    // with type svtUnknown.
    auto anonymous = CreateAnonymousOf<TBadHolder>("TSomething");
    EXPECT_EQ(anonymous->FindProp("Other")->ValueType, svtUnknown);
    // The managed step still gives the property an object of its declared class.
    ASSERT_NE(anonymous->Other(), nullptr);
    EXPECT_EQ(ShortClassName(anonymous->Other()), "TComponent");
}

TEST(SerializableObjectTest, DynamicPropertiesFollowThePublishedOnes)
{
    auto object = create<TTestObject>();
    // Dynamic properties are appended after the eight published ones, at indexes 8 and 9.
    object->AddProperty("Extra", svtInteger, 5, nullptr);
    object->AddProperty("More", svtString, "x", nullptr, {psfObscured});
    ASSERT_EQ(object->AllPropertyCount(), 10);
    EXPECT_EQ(object->AllProperty(8)->Name, "Extra");
    EXPECT_FALSE(object->AllProperty(8)->IsPublished());
    EXPECT_EQ(object->AllProperty(8)->CurrentValue(), QVariant(5));
    // The psfObscured flag given to AddProperty makes the record report Obscured.
    EXPECT_TRUE(object->AllProperty(9)->Obscured());

    try {
        // Names are compared ignoring case, so cOUNT collides with Count; the message keeps the
        // spelling that was passed in.
        object->AddProperty("cOUNT", svtInteger, 1, nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Property cOUNT already exists");
    }
    // Deleting an unknown name does nothing.
    EXPECT_NO_THROW(object->DeleteProperty("Nothing"));
    try {
        // Published properties cannot be deleted. Dynamic ones can, found regardless of case, as
        // with extra below.
        object->DeleteProperty("Count");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Cannot delete property Count because it exists on the current class.");
    }
    object->DeleteProperty("extra");
    EXPECT_EQ(object->FindProp("Extra"), nullptr);
    // The count drops to 9: the eight published records plus More.
    EXPECT_EQ(object->AllPropertyCount(), 9);
}

TEST(SerializableObjectTest, ModifyPropertyChangesValuesButNotPublishedTypes)
{
    auto object = create<TTestObject>();
    // When the type matches, the new value reaches the object and shows through its getter.
    object->ModifyProperty("Count", svtInteger, 42, nullptr);
    EXPECT_EQ(object->Count(), 42);
    try {
        // Changing the type of a published property is refused, even when the text would convert.
        object->ModifyProperty("Count", svtString, "42", nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Cannot change property Count type because it exists on the current class.");
    }
    try {
        // An unknown name is an error here, unlike with DeleteProperty.
        object->ModifyProperty("Nothing", svtString, "x", nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Property Nothing does not exists.");
    }
    object->AddProperty("Extra", svtInteger, 5, nullptr);
    // A dynamic property may change type, and its record's Value then holds the new value.
    object->ModifyProperty("Extra", svtString, "five", nullptr);
    EXPECT_EQ(object->FindProp("Extra")->ValueType, svtString);
    EXPECT_EQ(object->FindProp("Extra")->Value, QVariant("five"));
}

TEST(SerializableObjectTest, ManagedObjectsAreCreatedAndOwned)
{
    auto holder = create<TTestHolder>();
    ASSERT_NE(holder->Child(), nullptr);
    ASSERT_NE(holder->Lines(), nullptr);
    ASSERT_NE(holder->Items(), nullptr);
    // Both managed lists own their elements.
    EXPECT_TRUE(holder->Lines()->OwnsObjects());
    EXPECT_TRUE(holder->Items()->OwnsObjects());
    EXPECT_EQ(holder->Child()->parent(), holder.get());
    // The nested object was fully constructed too.
    EXPECT_EQ(holder->Child()->Count(), 7);

    // A holder whose class properties are not managed gets no objects, so they stay null.
    auto bare = create<TUnmanagedHolder>();
    EXPECT_EQ(bare->Child(), nullptr);
    EXPECT_EQ(bare->Lines(), nullptr);
}

TEST(SerializableObjectTest, AFailingDefaultNamesThePropertyAndItsPosition)
{
    try {
        create<TFailingSetter>();
        FAIL();
    } catch (const Exception& e) {
        // The message gives the property name and its zero-based index among the records (1 for
        // the second), followed by the setter's own error, which is also kept as the inner
        // exception.
        EXPECT_EQ(e.message(), "Cannot set property value for: Second (1): 'abc' is not a valid integer value");
        ASSERT_NE(e.inner(), nullptr);
    }
}

TEST(SerializableObjectTest, VersionedObjectRefusesRecordsOutsideVersionsOneToFour)
{
    // Versions 0 and 5 lie just outside the accepted range of one to four.
    for (int version : {0, 5}) {
        auto object = create<TVersionedSerializableObject>();
        object->OverrideVersion = version;
        try {
            object->AddProperty("Extra", svtString, "x", nullptr);
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Not implemented: %1").arg(version));
        }
        // A refused AddProperty leaves no record behind.
        EXPECT_EQ(object->AllPropertyCount(), 0);
    }
    auto object = create<TVersionedSerializableObject>();
    object->OverrideVersion = 2;
    object->AddProperty("Extra", svtString, "x", nullptr);
    EXPECT_EQ(object->GetSerializationVersion(), 2);
    object->OverrideVersion = 5;
    // SetFlags checks the version at call time. At 5 it is refused and AsCdata stays false, so the
    // refused call changes nothing.
    EXPECT_THROW(object->FindProp("Extra")->SetFlags({psfCDATA}), ENotImplemented);
    EXPECT_FALSE(object->FindProp("Extra")->AsCdata());
}

TEST(SerializableObjectTest, SerializationVersionFollowsTheFileRegistryFile)
{
    auto object = create<TTestObject>();
    // A fresh object reports version 4, and setting a loaded version alone does not change that.
    EXPECT_EQ(object->GetSerializationVersion(), 4);
    object->SetLoadedVersion(1);
    EXPECT_EQ(object->GetSerializationVersion(), 4);
    object->SetLoadedFromFileRegistry(true);
    // Once the object is marked as loaded from the file registry, the loaded version is used
    // instead, here 1.
    EXPECT_EQ(object->GetSerializationVersion(), 1);
    auto rooted = create<TRootedObject>();
    rooted->SetLoadedFromFileRegistry(true);
    // A TRootedObject never given a loaded version also reports 1 once it is marked.
    EXPECT_EQ(rooted->GetSerializationVersion(), 1);
}

TEST(SerializableObjectTest, AttributeModeKeepsOneComplexProperty)
{
    auto twoLists = create<TTwoLists>();
    try {
        // Attribute mode allows at most one complex property, which becomes the element's default
        // content, so a second one makes the switch fail.
        twoLists->SetStorePropertiesAsAttributes(true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Not supported: Property Second is not a simple type and there is already another "
                               "complex type which will be used as default (First), so this one cannot be "
                               "serialized as attribute.");
    }
    // The failed switch leaves attribute mode off and no complex property chosen.
    EXPECT_FALSE(twoLists->StorePropertiesAsAttributes());
    EXPECT_EQ(twoLists->ComplexPropertyAsAttribute(), nullptr);

    // Deleting an unknown name is a no-op here too.
    twoLists->DeleteProperty("Nothing");
    auto one = create<TKindsObject>();
    // A single string list added dynamically is the only complex property, so the switch succeeds
    // and picks it.
    one->AddProperty("List", svtStringList, QVariant(), nullptr);
    one->SetStorePropertiesAsAttributes(true);
    EXPECT_TRUE(one->StorePropertiesAsAttributes());
    ASSERT_NE(one->ComplexPropertyAsAttribute(), nullptr);
    EXPECT_EQ(one->ComplexPropertyAsAttribute()->Name, "List");
    one->SetStorePropertiesAsAttributes(false);
    // Turning the mode off clears the chosen property.
    EXPECT_EQ(one->ComplexPropertyAsAttribute(), nullptr);
}

TEST(SerializableObjectTest, RootAndContainerNames)
{
    // The class name is used as root element only when the last argument is true at version 4. At
    // version 2 the root falls back to object, and a class with its own XML root name, settings
    // here, uses that name.
    EXPECT_EQ(TSerializableObject::GetRootElementName(ClassOf<TTestObject>(), 4, false), "object");
    EXPECT_EQ(TSerializableObject::GetRootElementName(ClassOf<TTestObject>(), 4, true), "TTestObject");
    EXPECT_EQ(TSerializableObject::GetRootElementName(ClassOf<TTestObject>(), 2, true), "object");
    EXPECT_EQ(TSerializableObject::GetRootElementName(ClassOf<TRootedObject>(), 4, true), "settings");
    EXPECT_EQ(create<TRootedObject>()->ClassType()->XmlRootName(), "settings");
    EXPECT_EQ(create<TTestObject>()->ClassType()->XmlRootName(), "object");

    auto object = create<TTestObject>();
    // Version 1 gives the container name Elements, while version 2 keeps the node name.
    EXPECT_EQ(object->GetContainerNameForNode("Lines", 1), "Elements");
    EXPECT_EQ(object->GetContainerNameForNode("Lines", 2), "Lines");
    // The map from node name to container name is searched ignoring case, so rows finds the Rows
    // entry.
    object->FMapXmlNodeToContainerName.SetValue("Rows", "Lines");
    EXPECT_EQ(object->GetContainerNameForNode("rows", 4), "Lines");
}

TEST(SerializableObjectTest, ObjectModes)
{
    auto object = create<TTestObject>();
    TStringList strings;
    TComponent component;
    // The mode is 0 for null, 1 for a string list and 2 for a serializable object. A plain
    // TComponent raises an error naming its class.
    EXPECT_EQ(TSerializableObject::GetObjectMode(nullptr), 0);
    EXPECT_EQ(TSerializableObject::GetObjectMode(&strings), 1);
    EXPECT_EQ(TSerializableObject::GetObjectMode(object.get()), 2);
    try {
        TSerializableObject::GetObjectMode(&component);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Not implemented: TComponent");
    }
}

} // namespace
} // namespace scribane::testing
