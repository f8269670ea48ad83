/*
 * Exceptions capture the call stack in their constructor, unless a NoStackCapture is alive on the
 * thread, which a thread-local counter tracks. The stack sits behind a shared pointer, so copies
 * made by clone or raise share one capture. stackTrace and stackAddresses turn that capture into
 * text.
 */
#include "platform/rtl/exception.h"

#include "platform/rtl/stack_capture.h"
#include "platform/rtl/stack_text.h"

#include <boost/stacktrace.hpp>


namespace scribane {

namespace {

// A nesting count: stacks are taken again once the last guard on the thread is destroyed.
thread_local int stacklessDepth = 0;

} // namespace

NoStackCapture::NoStackCapture()
{
    ++stacklessDepth;
}

NoStackCapture::~NoStackCapture()
{
    --stacklessDepth;
}

struct Exception::Stack {
    boost::stacktrace::stacktrace frames;
};

Exception::Exception(QString message)
    : FMessage(std::move(message))
    , FWhat(FMessage.toStdString())
    , FStack(stacklessDepth > 0 ? nullptr : std::make_shared<Stack>())
{
}

Exception::~Exception() = default;

void Exception::setMessage(const QString& message)
{
    FMessage = message;
    // FWhat follows the message so that what() reports the new text.
    FWhat = message.toStdString();
}

Exception& Exception::withCurrentAsInner()
{
    FInner = current();
    return *this;
}

QString Exception::stackTrace() const
{
    if (!FStack)
        return {};
    // trimmed drops the line break that ends the last frame.
    return QString::fromStdString(stackText(FStack->frames)).trimmed();
}

QString Exception::stackAddresses() const
{
    if (!FStack)
        return {};
    return QString::fromStdString(stackAddressText(FStack->frames)).trimmed();
}

std::shared_ptr<const Exception> Exception::current()
{
    auto handled = std::current_exception();
    if (!handled)
        return nullptr;
    try {
        // Rethrowing recovers the type; Exception is caught first so that clone copies the
        // most-derived class.
        std::rethrow_exception(handled);
    } catch (const Exception& e) {
        return e.clone();
    } catch (const std::exception& e) {
        return std::make_shared<Exception>(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return std::make_shared<Exception>(QStringLiteral("Unknown exception"));
    }
}

} // namespace scribane
