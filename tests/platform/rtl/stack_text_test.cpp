#include "platform/rtl/exception.h"
#include "platform/rtl/stack_text.h"

#include <boost/stacktrace.hpp>
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <dlfcn.h>

namespace scribane {
namespace {

int throwLine = 0;

[[gnu::noinline]] void throwFromKnownLine()
{
    throwLine = __LINE__ + 1;
    throw Exception(QStringLiteral("known line"));
}

// A frame of this program reads as its function, source file and line, the
// first time and the next.
TEST(StackText, AFrameOfThisProgramNamesItsFunctionFileAndLine)
{
    QString stack;
    try {
        throwFromKnownLine();
    } catch (const Exception& e) {
        stack = e.stackTrace();
        EXPECT_EQ(e.stackTrace(), stack);
    }
    const QRegularExpression frame(QStringLiteral("^ *\\d+# scribane::\\(anonymous namespace\\)::throwFromKnownLine\\(\\) at "
                                                  ".*stack_text_test\\.cpp:%1$")
                                       .arg(throwLine),
                                   QRegularExpression::MultilineOption);
    EXPECT_TRUE(frame.match(stack).hasMatch()) << stack.toStdString();
    // Every line is one numbered frame.
    for (const QString& line : stack.split(QLatin1Char('\n')))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^ *\\d+# \\S")).match(line).hasMatch()) << line.toStdString();
}

// A library loaded after the first stack was read is found as well, by its
// symbol table where it carries no debug information.
TEST(StackText, ALibraryLoadedLaterIsFoundByItsSymbols)
{
    try {
        throwFromKnownLine();
    } catch (const Exception& e) {
        ASSERT_FALSE(e.stackTrace().isEmpty());
    }
    void* library = dlopen("libdeflate.so.0", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto* function = static_cast<const char*>(dlsym(library, "libdeflate_alloc_compressor"));
    ASSERT_NE(function, nullptr);
    // As a return address inside the function.
    const FramePlace place = framePlace(boost::stacktrace::frame(function + 1));
    EXPECT_EQ(place.function, "libdeflate_alloc_compressor");
    EXPECT_NE(place.module.find("libdeflate"), std::string::npos) << place.module;
    dlclose(library);
}

TEST(StackText, AnAddressOutsideEveryModuleIsShownAsItIs)
{
    const FramePlace place = framePlace(boost::stacktrace::frame(reinterpret_cast<const void*>(0x10)));
    EXPECT_TRUE(place.function.empty());
    EXPECT_TRUE(place.file.empty());
    EXPECT_EQ(place.line, 0);
}

} // namespace
} // namespace scribane
