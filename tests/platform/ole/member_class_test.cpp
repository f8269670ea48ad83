// Objects whose member tables were built by the same steps share their
// memberClass(), and objects sharing it resolve every name alike.

#include "platform/ole/ole_object.h"
#include "ole_test_support.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <map>
#include <tuple>
#include <thread>

using namespace scribane::ole;
using scribane::ole::testing::raisedBy;
using scribane::ole::testing::TestObject;

namespace {

// One step of building a table: a member added (with its kind and
// parameters), or the default member set.
struct Step {
    enum Kind { Property, RefusableProperty, Method, Default } kind;
    QString name;
    QStringList parameters;
    bool operator<(const Step& other) const
    {
        return std::tie(kind, name, parameters) < std::tie(other.kind, other.name, other.parameters);
    }
    bool operator==(const Step& other) const = default;
};
using Steps = std::vector<Step>;

// An object built by `steps`; each member answers which step made it.
std::shared_ptr<TestObject> build(const Steps& steps)
{
    auto object = std::make_shared<TestObject>();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const OleVariant tag(static_cast<std::int32_t>(i));
        switch (step.kind) {
        case Step::Property:
            object->addProperty(step.name, [tag](const DispatchObject::Arguments&) { return tag; }, {}, step.parameters);
            break;
        case Step::RefusableProperty:
            object->addRefusableProperty(
                step.name, [tag](const DispatchObject::Arguments&) { return OleAnswer{tag, std::nullopt}; }, {},
                step.parameters);
            break;
        case Step::Method:
            object->addMethod(step.name, step.parameters, [tag](const DispatchObject::Arguments&) { return tag; });
            break;
        case Step::Default:
            object->setDefaultMember(step.name);
            break;
        }
    }
    return object;
}

const QStringList MemberNames = {QStringLiteral("Alpha"), QStringLiteral("ALPHA"), QStringLiteral("Beta"),
                                 QStringLiteral("Gamma")};
const QList<QStringList> ParameterLists = {{}, {QStringLiteral("A")}, {QStringLiteral("A"), QStringLiteral("B")},
                                           {QStringLiteral("B"), QStringLiteral("A")}};

// Short random build sequences over few names, so that many repeat.
Steps randomSteps(QRandomGenerator& random)
{
    Steps steps;
    const int count = random.bounded(1, 5);
    for (int i = 0; i < count; ++i) {
        const int pick = random.bounded(10);
        const QString name = MemberNames[random.bounded(MemberNames.size())];
        if (pick == 0 && !steps.empty()) {
            // The default member names one already added (any spelling).
            steps.push_back({Step::Default, steps[random.bounded(static_cast<int>(steps.size()))].name.toLower(), {}});
            continue;
        }
        const auto kind = pick < 5 ? Step::Property : pick < 8 ? Step::Method : Step::RefusableProperty;
        steps.push_back({kind, name, ParameterLists[random.bounded(ParameterLists.size())]});
    }
    return steps;
}

// What an object's names resolve to: for each list of names, its ids (or the
// error) and what the member of the first id answers.
QStringList resolutionOf(TestObject& object)
{
    QStringList lines;
    for (const QString& member : MemberNames + QStringList{QStringLiteral("alpha"), QStringLiteral("Delta")}) {
        for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("A")},
                                             QStringList{QStringLiteral("b"), QStringLiteral("A")},
                                             QStringList{QStringLiteral("C")}}) {
            QString line = member + QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QStringLiteral("): ");
            try {
                const QList<DispId> ids = object.getIDsOfNames(QStringList{member} + arguments);
                for (const DispId id : ids)
                    line += QString::number(id) + QLatin1Char(' ');
                line += QStringLiteral("-> ") + object.invoke(ids[0], InvokeKind::PropertyGet, {}, {}).toString();
            } catch (const EOleSysError& e) {
                line += QStringLiteral("error ") + QString::number(e.errorCode(), 16);
            }
            lines.append(line);
        }
    }
    try {
        lines.append(QStringLiteral("default -> ") + object.invoke(DISPID_VALUE, InvokeKind::PropertyGet, {}, {}).toString());
    } catch (const EOleSysError& e) {
        lines.append(QStringLiteral("default error ") + QString::number(e.errorCode(), 16));
    }
    return lines;
}

// The rule and its inverse over generated tables: the same build steps give
// the same class, other steps another class, and objects of one class
// resolve every name (and reach every member) alike.
TEST(MemberClass, SameStepsSameClassAndOneClassResolvesAlike)
{
    QRandomGenerator random(20260516);
    std::map<Steps, const void*> classOfSteps;
    std::map<const void*, Steps> stepsOfClass;
    std::map<const void*, QStringList> resolutionOfClass;
    std::vector<std::shared_ptr<TestObject>> keep; // no class key is freed and reused meanwhile
    int shared = 0;
    for (int i = 0; i < 600; ++i) {
        const Steps steps = randomSteps(random);
        std::shared_ptr<TestObject> object;
        try {
            object = build(steps);
        } catch (const EOleSysError&) {
            continue; // a default member the table lacks
        }
        keep.push_back(object);
        const void* memberClass = object->memberClass();
        ASSERT_NE(memberClass, nullptr);
        const auto known = classOfSteps.find(steps);
        if (known != classOfSteps.end()) {
            EXPECT_EQ(memberClass, known->second) << "built alike, classed apart";
            ++shared;
        } else {
            classOfSteps.emplace(steps, memberClass);
            const auto other = stepsOfClass.find(memberClass);
            EXPECT_TRUE(other == stepsOfClass.end()) << "built otherwise, classed together";
            stepsOfClass.emplace(memberClass, steps);
        }
        const QStringList resolution = resolutionOf(*object);
        const auto first = resolutionOfClass.emplace(memberClass, resolution);
        if (!first.second) {
            EXPECT_EQ(resolution, first.first->second);
        }
    }
    EXPECT_GT(shared, 100); // the generator repeats sequences often enough to tell
}

// A table built from the same start shares its class only as long as it is
// built alike: a member added later, or a name replaced, moves it.
TEST(MemberClass, AMemberAddedLaterMovesTheObjectToAnotherClass)
{
    const Steps base = {{Step::Property, QStringLiteral("Alpha"), {}}, {Step::Method, QStringLiteral("Beta"), {QStringLiteral("A")}}};
    auto first = build(base);
    auto second = build(base);
    ASSERT_EQ(first->memberClass(), second->memberClass());
    second->addProperty(QStringLiteral("Gamma"), [](const DispatchObject::Arguments&) { return OleVariant(9); });
    EXPECT_NE(first->memberClass(), second->memberClass());
    EXPECT_EQ(raisedBy([&] { first->idOfName(QStringLiteral("Gamma")); }).code, DISP_E_UNKNOWNNAME);
    EXPECT_EQ(second->idOfName(QStringLiteral("Gamma")), 3);
    // Beta replaced with other parameters keeps its id but not its class.
    auto third = build(base);
    third->addMethod(QStringLiteral("BETA"), {QStringLiteral("B")}, [](const DispatchObject::Arguments&) { return OleVariant(); });
    EXPECT_NE(third->memberClass(), first->memberClass());
    EXPECT_EQ(third->getIDsOfNames({QStringLiteral("beta"), QStringLiteral("B")}), (QList<DispId>{2, 0}));
    EXPECT_EQ(raisedBy([&] { third->getIDsOfNames({QStringLiteral("Beta"), QStringLiteral("A")}); }).code, DISP_E_UNKNOWNNAME);
    EXPECT_EQ(first->getIDsOfNames({QStringLiteral("Beta"), QStringLiteral("A")}), (QList<DispId>{2, 0}));
}

// Objects built on several threads at once share the classes of those built
// alike.
TEST(MemberClass, ObjectsBuiltOnThreadsAtOnceShareTheirClass)
{
    std::vector<Steps> sequences;
    for (int n = 0; n < 8; ++n) {
        Steps steps;
        for (int i = 0; i <= n; ++i)
            steps.push_back({Step::Method, QStringLiteral("Threaded%1").arg(i), {QStringLiteral("P%1").arg(n)}});
        sequences.push_back(steps);
    }
    std::vector<std::vector<const void*>> classes(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < classes.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round)
                for (const Steps& steps : sequences)
                    classes[t].push_back(build(steps)->memberClass());
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 1; t < classes.size(); ++t)
        EXPECT_EQ(classes[t], classes[0]);
    for (std::size_t i = 0; i < sequences.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(classes[0][i], classes[0][j]);
}

// An object that is no DispatchObject has no class: its names are its own.
TEST(MemberClass, OtherObjectsHaveNone)
{
    class Bare : public Dispatch {
    public:
        QList<DispId> getIDsOfNames(const QStringList&) override { return {1}; }
        OleVariant invoke(DispId, InvokeKind, const QList<OleVariant>&, const QList<DispatchArgument>&) override
        {
            return {};
        }
    };
    EXPECT_EQ(Bare().memberClass(), nullptr);
}

} // namespace
