// A call whose failure the caller expects comes back as an answer: the same
// code and message the call raises when made the ordinary way, without a
// C++ exception thrown for it. Errors that are not the call's own still raise.

#include "platform/ole/ole_object.h"
#include "ole_test_support.h"
#include "throw_counter.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <tuple>

using namespace scribane;
using namespace scribane::ole;
using scribane::ole::testing::TestObject;
using scribane::ole::testing::raisedBy;
using scribane::ole::testing::thrownSoFar;

namespace {

// The fields a failure is told by: the class it raises as, code, message,
// source, help file and context.
using Fields = std::tuple<bool, HResult, QString, QString, QString, std::int32_t>;

Fields fieldsOf(const OleFailure& failure)
{
    return {failure.isException, failure.code, failure.message, failure.source, failure.helpFile, failure.helpContext};
}

// The error `action` raises, as its fields (none when it raises none).
std::optional<Fields> raisedFields(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.className(), QStringLiteral("EOleException"));
        return fieldsOf(OleFailure::of(e));
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.className(), QStringLiteral("EOleSysError"));
        return fieldsOf(OleFailure::of(e));
    }
    return std::nullopt;
}

// A collection whose Item refuses an index it lacks (Word's way, or a bare
// HRESULT), and members that can only fail by raising.
std::shared_ptr<TestObject> makeCollection()
{
    auto collection = std::make_shared<TestObject>();
    collection->addRefusableProperty(
        QStringLiteral("Item"),
        [](const DispatchObject::Arguments& args) {
            const int index = args[0].toInt();
            if (index == 7)
                return OleAnswer{OleVariant(QStringLiteral("seven")), std::nullopt};
            if (index < 0)
                return OleAnswer{OleVariant(), OleFailure::of(EOleSysError(DISP_E_BADINDEX))};
            return OleAnswer{OleVariant(), OleFailure::exception(QStringLiteral("\"/d/a.docx\": the requested member of the collection does not exist."),
                                                                 DISP_E_EXCEPTION, QStringLiteral("Word"))};
        },
        {}, {QStringLiteral("Index")});
    collection->setDefaultMember(QStringLiteral("Item"));
    collection->addMethod(QStringLiteral("Jam"), {}, [](const DispatchObject::Arguments&) -> OleVariant {
        throw EOleException(QStringLiteral("Jammed."), DISP_E_EXCEPTION, QStringLiteral("Counter"), QStringLiteral("c.hlp"), 7);
    });
    collection->addMethod(QStringLiteral("Plain"), {}, [](const DispatchObject::Arguments&) -> OleVariant {
        throw std::runtime_error("plain");
    });
    collection->addMethod(QStringLiteral("Nested"), {}, [](const DispatchObject::Arguments&) -> OleVariant {
        EOleSysError error(DISP_E_EXCEPTION);
        error.setInner(std::make_shared<Exception>(QStringLiteral("cause")));
        throw error;
    });
    collection->addMethod(QStringLiteral("PassedOn"), {}, [](const DispatchObject::Arguments&) -> OleVariant {
        EOleSysError error(E_FAIL_);
        error.setPostedMember(QStringLiteral("Save"));
        throw error;
    });
    return collection;
}

} // namespace

TEST(ExpectedFailure, ARefusedItemIsAnsweredWithoutAThrowAsTheOrdinaryCallRaisesIt)
{
    const OleObject collection(makeCollection());
    for (const int index : {1, -1}) {
        SCOPED_TRACE(index);
        const std::uint64_t before = thrownSoFar();
        const OleAnswer answer = collection.tryCall(QStringLiteral("Item"), {index});
        EXPECT_EQ(thrownSoFar(), before) << "no exception for a refusal";
        ASSERT_TRUE(answer.failed());
        EXPECT_EQ(raisedFields([&] { collection.call(QStringLiteral("Item"), {index}); }), fieldsOf(*answer.failure));
        EXPECT_GT(thrownSoFar(), before) << "the ordinary call raises (and the count sees it)";
        EXPECT_EQ(raisedFields([&] { collection.get(QStringLiteral("Item"), {index}); }), fieldsOf(*answer.failure));
        EXPECT_EQ(raisedFields([&] { answer.valueOrRaise(); }), fieldsOf(*answer.failure));
    }
    EXPECT_EQ(fieldsOf(*collection.tryCall(QStringLiteral("Item"), {1}).failure),
              Fields(true, DISP_E_EXCEPTION, QStringLiteral("\"/d/a.docx\": the requested member of the collection does not exist."),
                     QStringLiteral("Word"), QString(), 0));
    EXPECT_EQ(fieldsOf(*collection.tryCall(QStringLiteral("Item"), {-1}).failure),
              Fields(false, DISP_E_BADINDEX, oleErrorText(DISP_E_BADINDEX), QString(), QString(), 0));

    // A member it has is the value, as the ordinary call gives it.
    const OleAnswer seven = collection.tryCall(QStringLiteral("Item"), {7});
    EXPECT_FALSE(seven.failed());
    EXPECT_EQ(seven.value.toString(), QStringLiteral("seven"));
    EXPECT_EQ(collection.call(QStringLiteral("Item"), {7}).toString(), QStringLiteral("seven"));
    EXPECT_EQ(collection.get(QStringLiteral("Item"), {7}).toString(), QStringLiteral("seven"));
    // As the default member too.
    Dispatch& dispatch = *collection.dispatch();
    EXPECT_EQ(dispatch.tryInvoke(DISPID_VALUE, InvokeKind::PropertyGet, {7}, {}).value.toString(), QStringLiteral("seven"));
    EXPECT_EQ(fieldsOf(*dispatch.tryInvoke(DISPID_VALUE, InvokeKind::PropertyGet, {1}, {}).failure),
              fieldsOf(*collection.tryCall(QStringLiteral("Item"), {1}).failure));
}

TEST(ExpectedFailure, ARefusableMembersWrongCallsRaiseOrAnswerAsBefore)
{
    const OleObject collection(makeCollection());
    // Too many arguments: the ordinary call raises; the expecting one answers it.
    EXPECT_EQ(raisedFields([&] { collection.call(QStringLiteral("Item"), {1, 2}); }),
              fieldsOf(*collection.tryCall(QStringLiteral("Item"), {1, 2}).failure));
    // It has no setter.
    EXPECT_EQ(raisedBy([&] { collection.put(QStringLiteral("Item"), 1, {7}); }).code, DISP_E_MEMBERNOTFOUND);
}

TEST(ExpectedFailure, OtherMembersAnswerTheirOwnOleErrorAndRaiseEverythingElse)
{
    const OleObject collection(makeCollection());
    // Their own OLE error is answered whole (made by a throw: they cannot refuse).
    const OleAnswer jam = collection.tryCall(QStringLiteral("Jam"));
    ASSERT_TRUE(jam.failed());
    EXPECT_EQ(raisedFields([&] { collection.call(QStringLiteral("Jam")); }), fieldsOf(*jam.failure));
    const OleAnswer unknown = collection.tryCall(QStringLiteral("NoSuchMember"));
    ASSERT_TRUE(unknown.failed());
    EXPECT_EQ(unknown.failure->code, DISP_E_UNKNOWNNAME);

    // Anything that is not the call's own OLE error, whole, still raises.
    EXPECT_THROW(collection.tryCall(QStringLiteral("Plain")), std::runtime_error);
    try {
        collection.tryCall(QStringLiteral("Nested"));
        ADD_FAILURE() << "an error with an inner one was answered";
    } catch (const EOleSysError& e) {
        ASSERT_TRUE(e.inner());
        EXPECT_EQ(e.inner()->message(), QStringLiteral("cause"));
    }
    try {
        collection.tryCall(QStringLiteral("PassedOn"));
        ADD_FAILURE() << "a posted call's error was answered";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.postedMember(), QStringLiteral("Save"));
    }
    EXPECT_EQ(raisedBy([] { OleObject().tryCall(QStringLiteral("Item"), {1}); }).code, E_POINTER_);
}

// A failure kept as an answer's error is the error raising it throws (a
// code's text for a message left empty), made without a throw.
TEST(ExpectedFailure, AFailureKeptAsAnErrorIsTheOneRaisingItThrows)
{
    const OleFailure failures[] = {
        OleFailure{true, DISP_E_EXCEPTION, QStringLiteral("Jammed."), QStringLiteral("Counter"), QStringLiteral("c.hlp"), 7},
        OleFailure::exception(QString(), DISP_E_EXCEPTION, QStringLiteral("Word")),
        OleFailure{false, DISP_E_BADINDEX, QString(), QString(), QString(), 0},
        OleFailure{false, E_FAIL_, QStringLiteral("It failed."), QStringLiteral("ignored"), QString(), 3},
    };
    for (const OleFailure& failure : failures) {
        SCOPED_TRACE(failure.message.toStdString());
        const std::optional<Fields> raised = raisedFields([&] { failure.raise(); });
        ASSERT_TRUE(raised);
        for (const QString& posted : {QString(), QStringLiteral("Save")}) {
            const std::uint64_t before = thrownSoFar();
            const std::exception_ptr error = failure.asError(posted);
            EXPECT_EQ(thrownSoFar(), before);
            EXPECT_EQ(raisedFields([&] { std::rethrow_exception(error); }), raised);
            try {
                std::rethrow_exception(error);
            } catch (const EOleSysError& e) {
                EXPECT_EQ(e.postedMember(), posted);
            }
        }
    }
}
