/*
 * Exercises CheckComResult, which turns an HResult into nothing, an exception or a yes/no answer
 * depending on the mode, and GetRunningObject, which resolves a ProgID and returns the object
 * registered as running under it. Registrations go through registerProgId and
 * registerActiveObject. Each test undoes its own with ScopedClass or explicit revoke and
 * unregister calls, so later tests start without them. The expectations show the order of
 * GetRunningObject's checks: the class is checked first in every mode, then whether something is
 * running, then whether it has an IDispatch.
 */
#include "platform/ole/com_utils.h"
#include "platform/ole/progid.h"
#include "ole_test_support.h"

#include <gtest/gtest.h>

using namespace scribane;
using namespace scribane::ole;
using scribane::ole::testing::raisedBy;
using scribane::ole::testing::TestObject;

namespace {

// What CheckComResult did: "false", "true" or the class of what it raised.
QString outcome(HResult hr, int mode)
{
    // Folds both outcomes into one string: the Boolean result as "true" or "false", or an
    // exception as its class name and message, so a single table can compare either.
    try {
        return CheckComResult(hr, mode) ? QStringLiteral("true") : QStringLiteral("false");
    } catch (const Exception& e) {
        return e.className() + QStringLiteral(" ") + e.message();
    }
}

TEST(CheckComResult, ModesRaiseOrAnswer)
{
    struct Case {
        HResult hr;
        int mode;
        QString expected;
    };
    // Any success code, including S_FALSE (1), returns false in every valid mode. A failure raises
    // EOleSysError with the system text in raise mode, raises EComCallFailed in abort mode, and
    // returns true in answer mode. Modes outside the three, such as 3 or -1, raise ENotImplemented
    // even for S_OK.
    const Case cases[] = {
        {S_OK_, comCheckRaise, "false"},
        {1, comCheckRaise, "false"}, // S_FALSE succeeds
        {MK_E_UNAVAILABLE, comCheckRaise, "EOleSysError Operation unavailable"},
        {S_OK_, comCheckAbort, "false"},
        {E_FAIL_, comCheckAbort, "EComCallFailed COM Operation Failed"},
        {S_OK_, comCheckAnswer, "false"},
        {E_FAIL_, comCheckAnswer, "true"},
        {E_NOINTERFACE_, comCheckAnswer, "true"},
        {S_OK_, 3, "ENotImplemented Not Implemented"},
        {E_FAIL_, -1, "ENotImplemented Not Implemented"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(outcome(test.hr, test.mode), test.expected) << test.hr << " mode " << test.mode;
}

TEST(CheckComResult, AFailedCallInAbortModeIsASilentAbort)
{
    // Catching EAbort shows that the abort-mode exception derives from EAbort while reporting its
    // class as EComCallFailed, so handlers for silent aborts also catch it.
    try {
        CheckComResult(E_FAIL_, comCheckAbort);
        FAIL() << "no exception";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.className(), QStringLiteral("EComCallFailed"));
    }
}

// Registers a ProgID whose objects are plain test objects, for one test.
struct ScopedClass {
    QString progId;
    explicit ScopedClass(QString id) : progId(std::move(id))
    {
        registerProgId(progId, [](const QString&) { return std::make_shared<TestObject>(); });
    }
    // Revokes any running object before unregistering, so a test that registered one under this
    // ProgID leaves neither behind.
    ~ScopedClass()
    {
        revokeActiveObject(progId);
        unregisterProgId(progId);
    }
};

// An object without an IDispatch interface.
class NoDispatch : public TestObject {
public:
    // Returning null for every interface makes the running object look as if it had no IDispatch.
    std::shared_ptr<Dispatch> queryInterface(const QString&) override { return nullptr; }
};

TEST(GetRunningObject, FindsTheRunningObject)
{
    const ScopedClass registration(QStringLiteral("Test.Running"));
    auto running = std::make_shared<TestObject>();
    registerActiveObject(QStringLiteral("Test.Running"), OleObject(running));
    // The object is registered as "Test.Running" but looked up as "test.running", so the ProgID
    // match ignores letter case. Every mode returns the same object.
    for (int mode : {comCheckRaise, comCheckAbort, comCheckAnswer})
        EXPECT_EQ(GetRunningObject(QStringLiteral("test.running"), mode).dispatch(), running) << mode;
}

TEST(GetRunningObject, NothingRunningGivesNothingOrRaisesByMode)
{
    const ScopedClass registration(QStringLiteral("Test.Idle"));
    // With the class known but nothing running, answer mode yields a null object, raise mode
    // raises MK_E_UNAVAILABLE and abort mode raises EComCallFailed.
    EXPECT_TRUE(GetRunningObject(QStringLiteral("Test.Idle"), comCheckAnswer).isNull());
    EXPECT_EQ(raisedBy([] { GetRunningObject(QStringLiteral("Test.Idle"), comCheckRaise); }).code, MK_E_UNAVAILABLE);
    EXPECT_THROW(GetRunningObject(QStringLiteral("Test.Idle"), comCheckAbort), EComCallFailed);
}

TEST(GetRunningObject, AnObjectWithoutIDispatchGivesNothingOrRaises)
{
    const ScopedClass registration(QStringLiteral("Test.Opaque"));
    registerActiveObject(QStringLiteral("Test.Opaque"), OleObject(std::make_shared<NoDispatch>()));
    // A running object that gives no IDispatch yields null in answer mode and raises E_NOINTERFACE
    // in raise mode.
    EXPECT_TRUE(GetRunningObject(QStringLiteral("Test.Opaque"), comCheckAnswer).isNull());
    EXPECT_EQ(raisedBy([] { GetRunningObject(QStringLiteral("Test.Opaque"), comCheckRaise); }).code, E_NOINTERFACE_);
}

TEST(GetRunningObject, AnUnknownProgIdRaisesInEveryMode)
{
    // An unknown ProgID raises CO_E_CLASSSTRING with the ProgID quoted, even in answer mode, which
    // otherwise never raises.
    for (int mode : {comCheckRaise, comCheckAbort, comCheckAnswer}) {
        const auto raised = raisedBy([mode] { GetRunningObject(QStringLiteral("Nope.Application"), mode); });
        EXPECT_EQ(raised.code, CO_E_CLASSSTRING) << mode;
        EXPECT_EQ(raised.message, QStringLiteral("Invalid class string, ProgID: \"Nope.Application\""));
    }
    // A running object alone does not make a class.
    registerActiveObject(QStringLiteral("Nope.Application"), OleObject(std::make_shared<TestObject>()));
    // Because the class check comes first, a running object registered under a name with no class
    // still fails. The revoke afterwards keeps it from reaching other tests.
    EXPECT_EQ(raisedBy([] { GetRunningObject(QStringLiteral("Nope.Application"), comCheckAnswer); }).code,
              CO_E_CLASSSTRING);
    revokeActiveObject(QStringLiteral("Nope.Application"));
}

TEST(GetRunningObject, AVersionedProgIdFindsTheVersionIndependentObject)
{
    // With the wildcard class and the plain name both registered, the versioned name
    // "Test.Versioned.12" counts as registered and finds the object running under the plain name.
    // The plain name's registrations are removed by hand, since ScopedClass only undoes the
    // wildcard one.
    const ScopedClass registration(QStringLiteral("Test.Versioned.*"));
    registerProgId(QStringLiteral("Test.Versioned"), [](const QString&) { return std::make_shared<TestObject>(); });
    auto running = std::make_shared<TestObject>();
    registerActiveObject(QStringLiteral("Test.Versioned"), OleObject(running));
    EXPECT_TRUE(isProgIdRegistered(QStringLiteral("Test.Versioned.12")));
    EXPECT_EQ(GetRunningObject(QStringLiteral("Test.Versioned.12"), comCheckAnswer).dispatch(), running);
    revokeActiveObject(QStringLiteral("Test.Versioned"));
    unregisterProgId(QStringLiteral("Test.Versioned"));
}

} // namespace
