#include "docx_fixture.h"

#include "platform/word/package/memory_reuse.h"
#include "platform/word/package/package.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace scribane::word {
namespace {

using namespace test;

// Whether `address` lies in a mapping the system gives large pages when it
// can (VmFlags "hg" in /proc/self/smaps).
bool inLargePageMemory(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false;
            bool ok2 = false;
            const auto from = line.left(dash).toULongLong(&ok1, 16);
            const auto to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2)
                inside = at >= from && at < to;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.simplified().split(' ').contains("hg");
        }
    }
    return false;
}

TEST(MemoryReuseTest, ALargePartIsReadAndParsedIntoLargePages)
{
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "this system offers no large pages";
    keepMemoryForNextDocuments();
    // About 4 MiB of paragraphs: its bytes and tree take far more than the
    // few MiB below which a part is left as it is.
    std::string body;
    for (int i = 0; i < 40000; ++i)
        body += para({"Paragraph number " + std::to_string(i) + " of the long document"});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.docx"));
    DocxBuilder(body).write(file);

    auto package = Package::open(file);
    XmlPart* document = package->part(QStringLiteral("word/document.xml"));
    ASSERT_NE(document, nullptr);
    // The tree's nodes are most of a part's memory. The last ones made lie
    // past whatever memory the heap held free before (the fixture's own
    // bytes, which the part's bytes may well reuse).
    const pugi::xml_node last = document->root().first_child().last_child().previous_sibling();
    ASSERT_STREQ(last.name(), "w:p");
    EXPECT_TRUE(inLargePageMemory(last.internal_object()));
    EXPECT_TRUE(inLargePageMemory(last.last_child().last_child().first_child().internal_object()));
}

} // namespace
} // namespace scribane::word
