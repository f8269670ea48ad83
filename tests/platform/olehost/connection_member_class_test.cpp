// Names resolved once per class of object on a host connection: every call
// answers exactly what the same call made in this process answers, on every
// object of a class, and a name resolved on one class never serves another.

#include "wire_test_fixture.h"

#include <QRandomGenerator>

#include <algorithm>
#include <map>
#include <random>

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

// What a member got: each argument by its parameter's place, "-" when
// omitted, with the object's name.
OleVariant describe(const QString& object, const QString& member, const DispatchObject::Arguments& arguments)
{
    QStringList parts;
    for (const OleVariant& argument : arguments)
        parts.append(argument.isMissing() ? QStringLiteral("-")
                                          : QString::number(argument.vt()) + QLatin1Char(':') + argument.toString());
    return OleVariant(object + QLatin1Char('.') + member + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')'));
}

// The name lookups of every object of a class.
struct Lookups {
    std::atomic<int> count{0};
};

// An object that counts the names looked up on it.
class CountingLookups : public DispatchObject {
public:
    explicit CountingLookups(std::shared_ptr<Lookups> lookups) : FLookups(std::move(lookups)) {}
    QList<DispId> getIDsOfNames(const QStringList& names) override
    {
        ++FLookups->count;
        return DispatchObject::getIDsOfNames(names);
    }
    DispId idOfName(const QString& name) override
    {
        ++FLookups->count;
        return DispatchObject::idOfName(name);
    }

private:
    std::shared_ptr<Lookups> FLookups;
};

// Two classes of object that share member names with other parameters (and
// other ids): Styled's Format takes (Text, Width, Fill), Boxed's (Fill,
// Text) and comes after a member of its own.
class Styled : public CountingLookups {
public:
    Styled(QString name, std::shared_ptr<Lookups> lookups) : CountingLookups(std::move(lookups))
    {
        addMethod(QStringLiteral("Format"), {QStringLiteral("Text"), QStringLiteral("Width"), QStringLiteral("Fill")},
                  [name](const Arguments& a) { return describe(name, QStringLiteral("Format"), a); });
        addProperty(
            QStringLiteral("Label"), [name](const Arguments& a) { return describe(name, QStringLiteral("Label"), a); },
            [this](const OleVariant& value, const Arguments& a) { label = value.toString() + QLatin1Char('@') + a[0].toString(); },
            {QStringLiteral("Index")});
    }
    QString label;
};

class Boxed : public CountingLookups {
public:
    Boxed(QString name, std::shared_ptr<Lookups> lookups) : CountingLookups(std::move(lookups))
    {
        addProperty(QStringLiteral("Size"), [](const Arguments&) { return OleVariant(3); });
        addMethod(QStringLiteral("Format"), {QStringLiteral("Fill"), QStringLiteral("Text")},
                  [name](const Arguments& a) { return describe(name, QStringLiteral("Format"), a); });
    }
};

// The root hands out two Styled objects and one Boxed.
class Shelf : public DispatchObject {
public:
    Shelf()
    {
        for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second")}) {
            auto object = std::make_shared<Styled>(name, styledLookups);
            addProperty(name, [object](const Arguments&) { return OleVariant(OleObject(object)); });
            styled.push_back(object);
        }
        auto box = std::make_shared<Boxed>(QStringLiteral("Box"), boxedLookups);
        addProperty(QStringLiteral("Box"), [box](const Arguments&) { return OleVariant(OleObject(box)); });
    }
    std::shared_ptr<Lookups> styledLookups = std::make_shared<Lookups>();
    std::shared_ptr<Lookups> boxedLookups = std::make_shared<Lookups>();
    std::vector<std::shared_ptr<Styled>> styled;
};

// A call's answer as it can be compared: its value's type and text, or its
// error whole.
struct Answer {
    VarType vt = VT_EMPTY;
    QString text;
    Raised raised;
    bool operator==(const Answer& other) const
    {
        return vt == other.vt && text == other.text && raised == other.raised;
    }
};

std::ostream& operator<<(std::ostream& out, const Answer& answer)
{
    return out << "VT " << answer.vt << " \"" << answer.text.toStdString() << "\" raised "
               << answer.raised.className.toStdString() << " " << std::hex << answer.raised.code << std::dec << " \""
               << answer.raised.message.toStdString() << "\"";
}

struct Call {
    const char* object;
    const char* member;
    QList<OleVariant> positional;
    QList<NamedArgument> named;
    bool put = false; // a put of the first positional value, indexed by the rest
};

Answer answerOf(const OleObject& object, const Call& call, bool tried)
{
    Answer answer;
    answer.raised = raisedBy([&] {
        const QString member = QString::fromLatin1(call.member);
        OleVariant value;
        if (call.put) {
            object.put(member, call.positional.value(0), call.positional.mid(1));
        } else if (tried) {
            value = object.tryCall(member, call.positional, call.named).valueOrRaise();
        } else {
            value = object.call(member, call.positional, call.named);
        }
        answer.vt = value.vt();
        answer.text = value.toString();
    });
    return answer;
}

NamedArgument named(const char* name, const OleVariant& value)
{
    return NamedArgument{QString::fromLatin1(name), value};
}

const OleVariant Omitted = OleVariant::missing();

// Named arguments in every order and subset, with positional ones, unknown
// members and argument names, arguments given twice or past the parameters,
// on two objects of one class and on an object of another class whose
// member of the same name takes other parameters.
const std::vector<Call>& calls()
{
    static const std::vector<Call> table = [] {
        std::vector<Call> rows;
        const QList<QList<NamedArgument>> namedLists = {
            {},
            {named("Text", "t")},
            {named("Fill", "f")},
            {named("Text", "t"), named("Fill", "f")},
            {named("Fill", "f"), named("Text", "t")},
            {named("text", "t"), named("WIDTH", 2), named("fill", "f")},
            {named("Width", 2), named("Fill", "f"), named("Text", "t")},
            {named("Width", 2)},
            {named("Colour", 1)},
            {named("Text", "t"), named("Text", "u")},
        };
        const QList<QList<OleVariant>> positionalLists = {{}, {"p"}, {"p", Omitted}, {"p", 1, "q"}, {"p", 1, "q", "r"}};
        for (const char* object : {"First", "Box", "Second"})
            for (const QList<OleVariant>& positional : positionalLists)
                for (const QList<NamedArgument>& namedList : namedLists)
                    rows.push_back({object, "Format", positional, namedList});
        for (const char* object : {"Second", "Box", "First"}) {
            rows.push_back({object, "Formats", {}, {}});
            rows.push_back({object, "Formats", {}, {named("Text", "t")}});
            rows.push_back({object, "Size", {}, {}});
            rows.push_back({object, "Label", {}, {}});
            rows.push_back({object, "Label", {7}, {}});
            rows.push_back({object, "Label", {}, {named("Index", 7)}});
            rows.push_back({object, "Label", {"v", 4}, {}, true});
            rows.push_back({object, "Label", {"v"}, {}, true});
            rows.push_back({object, "Size", {"v"}, {}, true});
        }
        return rows;
    }();
    return table;
}

// Every call through the host answers as the same call on an object built
// alike in this process: the same value (type and text), or the same error
// (class, code, message), in the host's first call with those names and in
// every later one, on either object of a class.
TEST(HostMemberClasses, EveryCallAnswersAsTheSameCallInThisProcess)
{
    auto shelf = std::make_shared<Shelf>();
    auto server = std::make_shared<HostServer>(shelf);
    ServedPair pair(server);
    const OleObject remoteRoot = pair.open()->root();
    auto localShelf = std::make_shared<Shelf>();
    const OleObject localRoot(localShelf);
    std::map<QString, OleObject> remote;
    std::map<QString, OleObject> local;
    for (const char* name : {"First", "Second", "Box"}) {
        remote[QString::fromLatin1(name)] = remoteRoot.getObject(QString::fromLatin1(name));
        local[QString::fromLatin1(name)] = localRoot.getObject(QString::fromLatin1(name));
    }
    // Each call twice in a row, then the whole table again in another order.
    std::vector<Call> order = calls();
    QRandomGenerator random(73);
    for (int pass = 0; pass < 2; ++pass) {
        for (const Call& call : order) {
            const QString object = QString::fromLatin1(call.object);
            for (const bool tried : {false, true}) {
                const Answer expected = answerOf(local[object], call, tried);
                EXPECT_EQ(answerOf(remote[object], call, tried), expected)
                    << call.object << "." << call.member << " with " << call.positional.size() << " positional, "
                    << call.named.size() << " named" << (tried ? ", tried" : "");
            }
        }
        std::shuffle(order.begin(), order.end(), std::mt19937(random.generate()));
    }
    // Each put reached the object it was made on, not another of its class.
    for (std::size_t i = 0; i < shelf->styled.size(); ++i)
        EXPECT_EQ(shelf->styled[i]->label, localShelf->styled[i]->label) << i;
}

// The host looks a member with its argument names up once per class: on the
// second object of a class not at all, on an object of another class again
// (where the same names give other ids); a name that does not resolve is
// looked up each time.
TEST(HostMemberClasses, NamesAreLookedUpOncePerClassAndNeverServeAnother)
{
    auto shelf = std::make_shared<Shelf>();
    auto server = std::make_shared<HostServer>(shelf);
    ServedPair pair(server);
    const OleObject root = pair.open()->root();
    const OleObject first = root.getObject(QStringLiteral("First"));
    const OleObject second = root.getObject(QStringLiteral("Second"));
    const OleObject box = root.getObject(QStringLiteral("Box"));
    const QList<NamedArgument> textThenFill = {named("Text", "t"), named("Fill", "f")};

    EXPECT_EQ(first.call(QStringLiteral("Format"), {}, textThenFill).toString(), QStringLiteral("First.Format(8:t,-,8:f)"));
    EXPECT_EQ(second.call(QStringLiteral("Format"), {}, textThenFill).toString(), QStringLiteral("Second.Format(8:t,-,8:f)"));
    EXPECT_EQ(shelf->styledLookups->count.load(), 1);
    EXPECT_EQ(shelf->boxedLookups->count.load(), 0);
    EXPECT_EQ(box.call(QStringLiteral("Format"), {}, textThenFill).toString(), QStringLiteral("Box.Format(8:f,8:t)"));
    EXPECT_EQ(shelf->boxedLookups->count.load(), 1);
    // Another order of the same names is another list.
    EXPECT_EQ(second.call(QStringLiteral("Format"), {}, {named("Fill", "f"), named("Text", "t")}).toString(),
              QStringLiteral("Second.Format(8:t,-,8:f)"));
    EXPECT_EQ(shelf->styledLookups->count.load(), 2);
    // Width is Styled's alone.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(raisedBy([&] { box.call(QStringLiteral("Format"), {}, {named("Width", 1)}); }).code, DISP_E_UNKNOWNNAME);
        EXPECT_EQ(first.call(QStringLiteral("Format"), {}, {named("Width", 1)}).toString(), QStringLiteral("First.Format(-,3:1,-)"));
    }
    EXPECT_EQ(shelf->boxedLookups->count.load(), 3);
    EXPECT_EQ(shelf->styledLookups->count.load(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(second.get(QStringLiteral("Label"), {i}).toString(), QStringLiteral("Second.Label(3:%1)").arg(i));
    EXPECT_EQ(shelf->styledLookups->count.load(), 4);
}

} // namespace
