/*
 * Exercises DispatchObject, a member table that objects fill with addProperty (getter, optional
 * setter and index names) and addMethod (argument names and a body), and OleObject, whose get,
 * put, call and getObject resolve a name and invoke it. Names resolve per object and ignore letter
 * case. Positional arguments fill slots first, named ones go to their slot by name, and gaps
 * arrive as missing values. Misuse raises EOleSysError with a DISP_E_ code and its standard text
 * before any member runs. Tests also call getIDsOfNames and invoke directly with DISPIDs and
 * parameter ids.
 */
#include "platform/ole/ole_object.h"
#include "ole_test_support.h"

#include <gtest/gtest.h>

using namespace scribane::ole;
using scribane::ole::testing::raisedBy;

namespace {

// A small automation object: a value, a read-only name, a write-only secret,
// five indexed items (the default member), a two-index Lines, a method with
// optional named arguments, a method without arguments, a nested Counter and
// a method that fails as a server does.
class Counter : public DispatchObject {
public:
    // The Value property. Add adds to it and Reset clears it, so tests read it to see whether a
    // member ran.
    int value = 0;
    // Five items addressed from 1 by Item and Lines. The index helper raises for positions outside
    // 1 to 5.
    QList<int> items{10, 20, 30, 40, 50};
    // Set only through the write-only Secret property.
    QString secret;
    // The argument list Add received last. It stays empty until Add runs, which tests use to prove
    // a failed call never reached it.
    DispatchObject::Arguments lastAddArguments;
    // Counts Reset runs, so a get of Reset can be shown to run the method.
    int resets = 0;

    Counter()
    {
        // The setter coerces with toInt, so a put of the text "12" stores 12.
        addProperty(QStringLiteral("Value"), [this](const Arguments&) { return OleVariant(value); },
                    [this](const OleVariant& v, const Arguments&) { value = v.toInt(); });
        // No setter is given, so a put on Name raises DISP_E_MEMBERNOTFOUND.
        addProperty(QStringLiteral("Name"), [](const Arguments&) { return OleVariant("Counter"); });
        // The getter is empty, so Secret is write-only and a get raises DISP_E_MEMBERNOTFOUND.
        addProperty(QStringLiteral("Secret"), {}, [this](const OleVariant& v, const Arguments&) { secret = v.toString(); });
        // One index named Index: args[0] holds it and the setter gets the value separately.
        // Passing two indexes raises DISP_E_BADPARAMCOUNT.
        addProperty(
            QStringLiteral("Item"), [this](const Arguments& args) { return OleVariant(items[index(args[0])]); },
            [this](const OleVariant& v, const Arguments& args) { items[index(args[0])] = v.toInt(); },
            {QStringLiteral("Index")});
        // Makes Item the member reached through DISPID_VALUE, so invoking DISPID_VALUE with index
        // 5 reads 50.
        setDefaultMember(QStringLiteral("Item"));
        // Two indexes, Start and Count. A missing Count means 1, so Lines with only 2 gives "20".
        addProperty(
            QStringLiteral("Lines"),
            [this](const Arguments& args) {
                const int start = index(args[0]);
                const int count = args[1].isMissing() ? 1 : args[1].toInt();
                QStringList lines;
                // The loop also stops at the end of items, so a count that runs past it gives
                // fewer lines: start 4 with count 2 gives "40\n50".
                for (int i = start; i < start + count && i < items.size(); ++i)
                    lines.append(QString::number(items[i]));
                return OleVariant(lines.join(QLatin1Char('\n')));
            },
            {}, {QStringLiteral("Start"), QStringLiteral("Count")});
        // Both arguments are optional, and a missing one counts as 1. From 0, a call with no
        // arguments gives 0 + 1×1 = 1, and a call with Amount 4 and Times 2 on a value of 3 gives
        // 3 + 8 = 11.
        addMethod(QStringLiteral("Add"), {QStringLiteral("Amount"), QStringLiteral("Times")}, [this](const Arguments& args) {
            lastAddArguments = args;
            const int amount = args[0].isMissing() ? 1 : args[0].toInt();
            const int times = args[1].isMissing() ? 1 : args[1].toInt();
            value += amount * times;
            return OleVariant(value);
        });
        // Declares no argument names, so any named argument passed to Reset is an unknown name.
        addMethod(QStringLiteral("Reset"), {}, [this](const Arguments&) {
            ++resets;
            value = 0;
            return OleVariant();
        });
        // The child is created on the first read and kept, so later reads return the same object.
        // Its Value is separate from the parent's.
        addProperty(QStringLiteral("Child"), [this](const Arguments&) {
            if (!child)
                child = std::make_shared<Counter>();
            return OleVariant(OleObject(child));
        });
        // Returns Nothing, a null OleObject, which the tests use for the E_POINTER cases.
        addProperty(QStringLiteral("Parent"), [](const Arguments&) { return OleVariant(OleObject()); });
        // Fails the way a server does, with an EOleException carrying its own code, message and
        // source, which should reach the caller unchanged.
        addMethod(QStringLiteral("Jam"), {}, [](const Arguments&) -> OleVariant {
            throw EOleException(QStringLiteral("The counter is jammed."), DISP_E_EXCEPTION, QStringLiteral("Counter"));
        });
    }

private:
    // Owned by this counter and made lazily by the Child getter.
    std::shared_ptr<Counter> child;

    // A one-based index into the items.
    int index(const OleVariant& argument) const
    {
        // The index is 1-based: 0 or anything above items.size() raises DISP_E_BADINDEX. With five
        // items, 6 fails and 5 maps to slot 4.
        const int i = argument.toInt();
        if (i < 1 || i > items.size())
            throw EOleSysError(DISP_E_BADINDEX);
        return i - 1;
    }
};

// Each test gets a new Counter with value 0 and an OleObject over it.
struct CounterTest : ::testing::Test {
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    OleObject object{counter};
};

} // namespace

TEST_F(CounterTest, PropertiesGetAndPut)
{
    object.put(QStringLiteral("Value"), 5);
    EXPECT_EQ(object.get(QStringLiteral("Value")), OleVariant(5));
    object.put(QStringLiteral("Value"), "12"); // coerced by the server
    EXPECT_EQ(counter->value, 12);
    EXPECT_EQ(object.get(QStringLiteral("Name")).toString(), QStringLiteral("Counter"));
    object.put(QStringLiteral("Secret"), "s3");
    EXPECT_EQ(counter->secret, QStringLiteral("s3"));
}

TEST_F(CounterTest, NamesIgnoreLetterCase)
{
    object.put(QStringLiteral("VALUE"), 3);
    EXPECT_EQ(object.get(QStringLiteral("value")).toInt(), 3);
    // Value is 3 after the put, and Add with Amount 4 and Times 2 in other letter cases gives 3 +
    // 4×2 = 11.
    EXPECT_EQ(object.call(QStringLiteral("aDD"), {}, {{QStringLiteral("amount"), 4}, {QStringLiteral("TIMES"), 2}}).toInt(), 11);
    // Any spelling of a name yields the same DISPID.
    EXPECT_EQ(counter->getIDsOfNames({QStringLiteral("value")}), counter->getIDsOfNames({QStringLiteral("Value")}));
}

TEST_F(CounterTest, UnknownNamesFailBeforeAnythingRuns)
{
    const struct {
        const char* label;
        std::function<void()> action;
    } cases[] = {
        {"unknown member", [&] { object.get(QStringLiteral("Valu")); }},
        {"trailing blank", [&] { object.get(QStringLiteral("Value ")); }},
        {"leading blank", [&] { object.put(QStringLiteral(" Value"), 1); }},
        {"empty name", [&] { object.get(QString()); }},
        {"unknown method", [&] { object.call(QStringLiteral("Subtract"), {1}); }},
        {"unknown named argument", [&] { object.call(QStringLiteral("Add"), {}, {{QStringLiteral("Amout"), 1}}); }},
        {"named argument with blank", [&] { object.call(QStringLiteral("Add"), {}, {{QStringLiteral("Amount "), 1}}); }},
        {"second named argument unknown",
         [&] { object.call(QStringLiteral("Add"), {}, {{QStringLiteral("Amount"), 1}, {QStringLiteral("Count"), 2}}); }},
        {"named argument of a method without any", [&] { object.call(QStringLiteral("Reset"), {}, {{QStringLiteral("Hard"), true}}); }},
    };
    // Each case must raise DISP_E_UNKNOWNNAME with "Unknown name.": names are not trimmed, and one
    // unknown named argument fails the whole call even when the others are known. The checks after
    // the loop prove no member ran: value, resets and lastAddArguments are untouched.
    for (const auto& c : cases) {
        const auto raised = raisedBy(c.action);
        EXPECT_EQ(raised.code, DISP_E_UNKNOWNNAME) << c.label;
        EXPECT_EQ(raised.message, QStringLiteral("Unknown name.")) << c.label;
    }
    EXPECT_EQ(counter->value, 0);
    EXPECT_EQ(counter->resets, 0);
    EXPECT_TRUE(counter->lastAddArguments.isEmpty());
}

TEST_F(CounterTest, PositionalAndNamedArgumentsGiveTheSameResult)
{
    const struct {
        const char* label;
        QList<OleVariant> positional;
        QList<NamedArgument> named;
    } cases[] = {
        {"positional", {5, 2}, {}},
        {"named", {}, {{QStringLiteral("Amount"), 5}, {QStringLiteral("Times"), 2}}},
        {"named out of order", {}, {{QStringLiteral("Times"), 2}, {QStringLiteral("Amount"), 5}}},
        {"mixed", {5}, {{QStringLiteral("Times"), 2}}},
        {"texts coerced", {"5"}, {{QStringLiteral("times"), "2"}}},
        {"named in other letter cases, out of order", {}, {{QStringLiteral("TIMES"), 2}, {QStringLiteral("amount"), 5}}},
    };
    // Every case adds 5×2 to a value reset to 0 and gives 10. Add always sees two slots, however
    // the arguments were passed: by position, by name, mixed, as texts coerced by toInt, or named
    // in other cases and orders.
    for (const auto& c : cases) {
        counter->value = 0;
        EXPECT_EQ(object.call(QStringLiteral("Add"), c.positional, c.named), OleVariant(10)) << c.label;
        ASSERT_EQ(counter->lastAddArguments.size(), 2) << c.label;
    }
}

TEST_F(CounterTest, OmittedArgumentsArriveAsMissing)
{
    // On a fresh counter both slots are missing, so 0 + 1×1 = 1.
    EXPECT_EQ(object.call(QStringLiteral("Add")).toInt(), 1);
    ASSERT_EQ(counter->lastAddArguments.size(), 2);
    EXPECT_TRUE(counter->lastAddArguments[0].isMissing());
    EXPECT_TRUE(counter->lastAddArguments[1].isMissing());

    // Only Times is named, so Amount stays missing: 1 + 1×3 = 4.
    EXPECT_EQ(object.call(QStringLiteral("Add"), {}, {{QStringLiteral("Times"), 3}}).toInt(), 4);
    EXPECT_TRUE(counter->lastAddArguments[0].isMissing());
    EXPECT_EQ(counter->lastAddArguments[1], OleVariant(3));

    // An explicitly passed missing value is the same as leaving it out.
    EXPECT_EQ(object.call(QStringLiteral("Add"), {OleVariant::missing(), 2}).toInt(), 6);
    // Count is left out, so only item 2 is read, "20".
    EXPECT_EQ(object.get(QStringLiteral("Lines"), {2}).toString(), QStringLiteral("20"));
}

TEST_F(CounterTest, IndexedPropertiesAndTheDefaultMember)
{
    // Item 2 reads 20. The put with index 3 writes items[2], so Lines from 2 with count 2 then
    // reads "20\n99".
    EXPECT_EQ(object.get(QStringLiteral("Item"), {2}).toInt(), 20);
    object.put(QStringLiteral("Item"), 99, {3});
    EXPECT_EQ(counter->items[2], 99);
    EXPECT_EQ(object.get(QStringLiteral("Lines"), {2, 2}).toString(), QStringLiteral("20\n99"));
    // Named indexes out of order still fill Start with 4 and Count with 2, giving items 4 and 5.
    EXPECT_EQ(object.call(QStringLiteral("Lines"), {}, {{QStringLiteral("Count"), 2}, {QStringLiteral("Start"), 4}}).toString(),
              QStringLiteral("40\n50"));
    // DISPID_VALUE reaches Item.
    EXPECT_EQ(counter->invoke(DISPID_VALUE, InvokeKind::PropertyGet, {5}, {}).toInt(), 50);
    // Index 6 is past the five items and is refused inside the getter by index().
    EXPECT_EQ(raisedBy([&] { object.get(QStringLiteral("Item"), {6}); }).code, DISP_E_BADINDEX);
}

TEST_F(CounterTest, GetOfAMethodRunsIt)
{
    counter->value = 7;
    // A get of a method runs it: the empty result comes from Reset, which counted one run and
    // cleared value 7 to 0.
    EXPECT_TRUE(object.get(QStringLiteral("Reset")).isEmpty());
    EXPECT_EQ(counter->resets, 1);
    EXPECT_EQ(counter->value, 0);
    // A property reached with a call is read.
    EXPECT_EQ(object.call(QStringLiteral("Name")).toString(), QStringLiteral("Counter"));
}

TEST_F(CounterTest, WrongKindsAndCountsOfArguments)
{
    const struct {
        const char* label;
        std::function<void()> action;
        HResult code;
    } cases[] = {
        {"too many for a method", [&] { object.call(QStringLiteral("Add"), {1, 2, 3}); }, DISP_E_BADPARAMCOUNT},
        {"index on a plain property", [&] { object.get(QStringLiteral("Value"), {1}); }, DISP_E_BADPARAMCOUNT},
        {"too many indexes", [&] { object.put(QStringLiteral("Item"), 1, {1, 2}); }, DISP_E_BADPARAMCOUNT},
        {"put on a read-only property", [&] { object.put(QStringLiteral("Name"), "x"); }, DISP_E_MEMBERNOTFOUND},
        {"put on a method", [&] { object.put(QStringLiteral("Reset"), 1); }, DISP_E_MEMBERNOTFOUND},
        {"get of a write-only property", [&] { object.get(QStringLiteral("Secret")); }, DISP_E_MEMBERNOTFOUND},
        {"argument given twice", [&] { object.call(QStringLiteral("Add"), {1}, {{QStringLiteral("Amount"), 2}}); }, E_INVALIDARG_},
        {"named argument twice",
         [&] { object.call(QStringLiteral("Add"), {}, {{QStringLiteral("Times"), 1}, {QStringLiteral("times"), 2}}); },
         E_INVALIDARG_},
        {"unknown id", [&] { counter->invoke(999, InvokeKind::Method, {}, {}); }, DISP_E_MEMBERNOTFOUND},
        {"no default member",
         [&] { std::make_shared<scribane::ole::testing::TestObject>()->invoke(DISPID_VALUE, InvokeKind::PropertyGet, {}, {}); },
         DISP_E_MEMBERNOTFOUND},
        {"parameter id out of range",
         [&] { counter->invoke(counter->getIDsOfNames({QStringLiteral("Add")})[0], InvokeKind::Method, {}, {{5, 1}}); },
         DISP_E_PARAMNOTFOUND},
        {"put without its value",
         [&] { counter->invoke(counter->getIDsOfNames({QStringLiteral("Value")})[0], InvokeKind::PropertyPut, {1}, {}); },
         DISP_E_BADPARAMCOUNT},
        {"put value missing",
         [&] { counter->invoke(counter->getIDsOfNames({QStringLiteral("Item")})[0], InvokeKind::PropertyPut, {1}, {}); },
         DISP_E_PARAMNOTOPTIONAL},
        {"put value on a get",
         [&] { counter->invoke(counter->getIDsOfNames({QStringLiteral("Value")})[0], InvokeKind::PropertyGet, {}, {{DISPID_PROPERTYPUT, 1}}); },
         DISP_E_PARAMNOTFOUND},
    };
    // Each case must raise its code with the text oleErrorText gives for it, and value stays 0. A
    // slot filled both by position and by name, or by the same name in two cases, is E_INVALIDARG.
    // Parameter id 5 is outside Add's two slots. A PropertyPut without the DISPID_PROPERTYPUT
    // named value is a bad count on Value but a missing required parameter on Item, whose single
    // positional argument is its index. Sending that named value to a get is PARAMNOTFOUND.
    for (const auto& c : cases) {
        const auto raised = raisedBy(c.action);
        EXPECT_EQ(raised.code, c.code) << c.label;
        EXPECT_EQ(raised.message, oleErrorText(c.code)) << c.label;
    }
    EXPECT_EQ(counter->value, 0);
}

TEST_F(CounterTest, ServerExceptionsPassThroughUnchanged)
{
    try {
        // The exception thrown inside Jam should arrive with its code, source, message and class
        // as thrown, not wrapped in another error.
        object.call(QStringLiteral("Jam"));
        FAIL() << "no exception";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.errorCode(), DISP_E_EXCEPTION);
        EXPECT_EQ(e.source(), QStringLiteral("Counter"));
        EXPECT_EQ(e.message(), QStringLiteral("The counter is jammed."));
        EXPECT_EQ(e.className(), QStringLiteral("EOleException"));
    }
}

TEST_F(CounterTest, NestedObjects)
{
    // Putting 9 on the child and reading it back through "child" shows the same object is
    // returned, as == confirms, while the parent's value stays 0.
    const OleObject child = object.getObject(QStringLiteral("Child"));
    ASSERT_FALSE(child.isNull());
    child.put(QStringLiteral("Value"), 9);
    EXPECT_EQ(object.getObject(QStringLiteral("child")).get(QStringLiteral("Value")).toInt(), 9);
    EXPECT_TRUE(object.getObject(QStringLiteral("Child")) == child);
    EXPECT_EQ(counter->value, 0);

    EXPECT_TRUE(object.getObject(QStringLiteral("Parent")).isNull());
    // Value holds a number, not an object, so asking for it as an object raises
    // DISP_E_TYPEMISMATCH.
    EXPECT_EQ(raisedBy([&] { object.getObject(QStringLiteral("Value")); }).code, DISP_E_TYPEMISMATCH);
}

TEST_F(CounterTest, NothingRaisesObjectRequired)
{
    const OleObject nothing = object.getObject(QStringLiteral("Parent"));
    const struct {
        const char* label;
        std::function<void()> action;
    } cases[] = {
        {"get", [&] { nothing.get(QStringLiteral("Name")); }},
        {"getObject", [&] { nothing.getObject(QStringLiteral("Name")); }},
        {"put", [&] { nothing.put(QStringLiteral("Name"), 1); }},
        {"call", [&] { nothing.call(QStringLiteral("Name")); }},
        {"queryInterface", [&] { nothing.queryInterface(QStringLiteral("IDispatch")); }},
    };
    // Every use of Nothing raises E_POINTER, and the message names the member that was used.
    for (const auto& c : cases)
        EXPECT_EQ(raisedBy(c.action).code, E_POINTER_) << c.label;
    EXPECT_EQ(raisedBy([&] { nothing.get(QStringLiteral("Name")); }).message,
              QStringLiteral("Object required: \"Name\" was used on Nothing"));
}

TEST_F(CounterTest, QueryInterface)
{
    // Asking for IDispatch, by name or by the braces id, returns the object itself. An interface
    // the object does not offer gives a null object.
    EXPECT_TRUE(object.queryInterface(QStringLiteral("IDispatch")) == object);
    EXPECT_TRUE(object.queryInterface(QStringLiteral("{00020400-0000-0000-c000-000000000046}")) == object);
    EXPECT_TRUE(object.queryInterface(QStringLiteral("IPersistFile")).isNull());
}

TEST(DispatchObject, ALaterDefinitionReplacesAnEarlierOne)
{
    // Redefining Size as "SIZE" keeps its first DISPID and replaces its getter, so the read gives
    // 2. Naming an unknown member as the default raises DISP_E_UNKNOWNNAME.
    auto object = std::make_shared<scribane::ole::testing::TestObject>();
    object->addProperty(QStringLiteral("Size"), [](const DispatchObject::Arguments&) { return OleVariant(1); });
    const DispId id = object->getIDsOfNames({QStringLiteral("Size")})[0];
    object->addProperty(QStringLiteral("SIZE"), [](const DispatchObject::Arguments&) { return OleVariant(2); });
    EXPECT_EQ(object->getIDsOfNames({QStringLiteral("size")})[0], id);
    EXPECT_EQ(OleObject(object).get(QStringLiteral("Size")).toInt(), 2);
    EXPECT_EQ(raisedBy([&] { object->setDefaultMember(QStringLiteral("Length")); }).code, DISP_E_UNKNOWNNAME);
}

// Names resolve against the object they are asked of: the same name on
// objects with other tables gives each its own member, in any spelling,
// and a member added after a lookup is found by the next one.
TEST(DispatchObject, ANameResolvesOnEachObjectToItsOwnMember)
{
    using scribane::ole::testing::TestObject;
    // Builds a getter that always returns n.
    auto returning = [](int n) { return [n](const DispatchObject::Arguments&) { return OleVariant(n); }; };
    auto first = std::make_shared<TestObject>();
    first->addProperty(QStringLiteral("Value"), returning(1));
    first->addProperty(QStringLiteral("Text"), returning(2));
    auto second = std::make_shared<TestObject>();
    second->addProperty(QStringLiteral("Text"), returning(3));
    second->addProperty(QStringLiteral("Count"), returning(4));
    second->addProperty(QStringLiteral("VALUE"), returning(5));

    const struct {
        std::shared_ptr<TestObject> object;
        const char* name;
        int expected;
    } cases[] = {
        {first, "Value", 1}, {second, "Value", 5}, {first, "value", 1}, {second, "VALUE", 5},
        {first, "Text", 2},  {second, "text", 3},  {first, "TEXT", 2},  {second, "Count", 4},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // idOfName and getIDsOfNames must agree on each object, and each object answers from its
        // own table: "Value" is 1 on first and 5 on second.
        EXPECT_EQ(c.object->idOfName(name), c.object->getIDsOfNames({name})[0]) << c.name;
        EXPECT_EQ(OleObject(c.object).get(name).toInt(), c.expected) << c.name;
    }
    // Count exists only on second until it is added to first. Adding it afterwards makes it found
    // there, and first's other members keep their values.
    EXPECT_EQ(raisedBy([&] { OleObject(first).get(QStringLiteral("Count")); }).code, DISP_E_UNKNOWNNAME);
    first->addProperty(QStringLiteral("Count"), returning(6));
    EXPECT_EQ(OleObject(first).get(QStringLiteral("count")).toInt(), 6);
    EXPECT_EQ(OleObject(first).get(QStringLiteral("Value")).toInt(), 1);
    // None of these ids is one of first's members, so each invoke raises DISP_E_MEMBERNOTFOUND.
    for (const DispId id : {-7, 4, 1000})
        EXPECT_EQ(raisedBy([&] { first->invoke(id, InvokeKind::PropertyGet, {}, {}); }).code, DISP_E_MEMBERNOTFOUND) << id;
}

// A name looked up again resolves by what it says now, even from the same
// characters' place (a string changed in place, or freed and made again).
TEST(DispatchObject, ANameChangedInPlaceResolvesToItsNewMember)
{
    using scribane::ole::testing::TestObject;
    auto returning = [](int n) { return [n](const DispatchObject::Arguments&) { return OleVariant(n); }; };
    auto object = std::make_shared<TestObject>();
    object->addProperty(QStringLiteral("Alpha"), returning(1));
    object->addProperty(QStringLiteral("Gamma"), returning(2));
    QString name = QStringLiteral("Alpha");
    // Detaching gives name its own buffer, so the in-place writes below change only this string
    // while its data address stays at place.
    name.detach();
    const QChar* place = name.constData();
    EXPECT_EQ(OleObject(object).get(name).toInt(), 1);
    const struct {
        const char* text;
        int expected; // 0: unknown
    } cases[] = {{"Gamma", 2}, {"Alpha", 1}, {"gamma", 2}, {"Delta", 0}, {"ALPHA", 1}, {"Gamma", 2}};
    // Each case overwrites the five characters in the same buffer, as the assertion checks. Each
    // lookup must still follow the current text in any case, and an expected value of 0 means
    // DISP_E_UNKNOWNNAME.
    for (const auto& c : cases) {
        for (int i = 0; i < 5; ++i)
            name[i] = QLatin1Char(c.text[i]);
        ASSERT_EQ(name.constData(), place);
        if (c.expected)
            EXPECT_EQ(OleObject(object).get(name).toInt(), c.expected) << c.text;
        else
            EXPECT_EQ(raisedBy([&] { OleObject(object).get(name); }).code, DISP_E_UNKNOWNNAME) << c.text;
    }
    // A member defined again under another spelling is found by it.
    object->addProperty(QStringLiteral("GAMMA"), returning(3));
    // The in-place "Gamma" and the literal "GAMMA" both reach the redefined member, which returns
    // 3.
    for (int i = 0; i < 5; ++i)
        name[i] = QLatin1Char("Gamma"[i]);
    EXPECT_EQ(OleObject(object).get(name).toInt(), 3);
    EXPECT_EQ(OleObject(object).get(QStringLiteral("GAMMA")).toInt(), 3);
}

namespace {

// Keeps the arguments of each Keep call; a call whose A is "inside" makes
// another Keep call while it runs and keeps its own arguments as read after it.
class Keeper : public DispatchObject {
public:
    // The argument list of each Keep call. It is appended after any inner call returns, so an
    // inner call's entry comes before its outer call's.
    QList<Arguments> kept;

    Keeper()
    {
        addMethod(QStringLiteral("Keep"), {QStringLiteral("A"), QStringLiteral("B")}, [this](const Arguments& args) {
            // weak_from_this requires the Keeper to be owned by a shared_ptr. The nested call runs
            // before this call appends args, so args must still hold this call's values
            // afterwards.
            if (args[0] == OleVariant(QStringLiteral("inside")))
                OleObject(weak_from_this().lock()).call(QStringLiteral("Keep"), {}, {{QStringLiteral("B"), QStringLiteral("inner")}});
            kept.append(args);
            return OleVariant();
        });
    }
};

} // namespace

// The list a member's arguments are placed in is its own while it runs and
// stays as it was when the member keeps it: calls after it, and calls made
// while it runs, place theirs elsewhere.
TEST(DispatchObject, ArgumentsAMemberKeepsOrReadsLaterStayItsOwn)
{
    const auto keeper = std::make_shared<Keeper>();
    const OleObject object(keeper);
    object.call(QStringLiteral("Keep"), {}, {{QStringLiteral("B"), 1}});
    object.call(QStringLiteral("Keep"), {}, {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}});
    object.call(QStringLiteral("Keep"), {}, {{QStringLiteral("A"), QStringLiteral("inside")}, {QStringLiteral("B"), 4}});
    object.call(QStringLiteral("Keep"), {5}, {{QStringLiteral("B"), 6}});
    // The third call's inner entry, with A missing and B "inner", comes first and its outer entry
    // second, still holding "inside" and 4. The fifth entry shows a positional 5 and a named 6
    // placed side by side.
    const QList<QList<OleVariant>> expected = {
        {OleVariant::missing(), 1},
        {2, 3},
        {OleVariant::missing(), QStringLiteral("inner")},
        {QStringLiteral("inside"), 4},
        {5, 6},
    };
    ASSERT_EQ(keeper->kept.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(keeper->kept[i], expected[i]) << i;
}
