// A copy of job settings owns copies of the lines; the lines it is copied
// from stay with their owner.

#include "jobmodel_test_support.h"

#include "jobmodel/search_line.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace scribane::testing {
namespace {

class SettingsCopy : public ::testing::Test {
protected:
    void SetUp() override { registerJobModel(); }

    static std::unique_ptr<TSearchLine> line(const QString& find)
    {
        return TSearchLine::create1(find, QStringLiteral("r"), 0, 7, true, false, false, 0, 0, false, true);
    }
};

TEST_F(SettingsCopy, ACloneOwnsItsOwnCopiesOfTheLines)
{
    // The window's settings: lines that belong to someone else (the grid).
    auto window = create<TSettings>();
    auto first = line(QStringLiteral("one"));
    auto second = line(QStringLiteral("two"));
    window->SearchLines()->AddObject(QStringLiteral("one"), first.get());
    window->SearchLines()->AddObject(QStringLiteral("two"), second.get());

    auto job = ownedAs<TSettings>(window->Clone(false));
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->SearchLines()->OwnsObjects());
    EXPECT_FALSE(window->SearchLines()->OwnsObjects());
    ASSERT_EQ(job->SearchLines()->Count(), 2);
    QPointer<TSearchLine> copy = job->SearchLine(1);
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy.data(), second.get());
    EXPECT_EQ(copy->Search_Box(), u"two");
    EXPECT_EQ(job->SearchLines()->Strings(1), u"two");

    // Changing the copy leaves the window's line alone; freeing the job frees
    // its copies and nothing else.
    copy->SetSearch_Box(QStringLiteral("changed"));
    EXPECT_EQ(second->Search_Box(), u"two");
    job.reset();
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(second->Search_Box(), u"two");
    EXPECT_EQ(window->SearchLines()->Count(), 2);
}

TEST_F(SettingsCopy, CopyingIntoSettingsReplacesTheirLines)
{
    auto source = create<TSettings>();
    source->SearchLines()->SetOwnsObjects(true);
    source->SearchLines()->AddObject(QString(), line(QStringLiteral("source")).release());

    // A list that does not own its line drops it and leaves it alive.
    auto borrowed = line(QStringLiteral("borrowed"));
    auto target = create<TSettings>();
    target->SearchLines()->AddObject(QString(), borrowed.get());
    target->CopyFrom(source.get(), false);
    ASSERT_EQ(target->SearchLines()->Count(), 1);
    EXPECT_EQ(target->SearchLine(0)->Search_Box(), u"source");
    EXPECT_TRUE(target->SearchLines()->OwnsObjects());
    EXPECT_EQ(borrowed->Search_Box(), u"borrowed");

    // A list that owns its lines frees the ones it replaces.
    QPointer<TSearchLine> replaced = target->SearchLine(0);
    target->CopyFrom(source.get(), false);
    EXPECT_TRUE(replaced.isNull());
    ASSERT_EQ(target->SearchLines()->Count(), 1);
    EXPECT_NE(target->SearchLine(0), source->SearchLine(0));
}

} // namespace
} // namespace scribane::testing
