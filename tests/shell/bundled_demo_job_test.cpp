// The demo job installed with the program: a settings file the program reads
// back, driven by the documents named on the command line.
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"

#include <gtest/gtest.h>

namespace scribane {
namespace {

TEST(BundledDemoJob, LoadsAsAListOfFilesJobWithItsLines)
{
    RegisterJobModelClasses();
    auto job = create<TSettings>();
    job->SearchLines()->SetOwnsObjects(true);
    job->loadFromFile(QStringLiteral(SCRIBANE_SHARE_DIR "/demo.SBJ"));
    EXPECT_EQ(job->FileMode(), 2);
    EXPECT_TRUE(job->ListOfFiles().isEmpty());
    EXPECT_FALSE(job->Backup());
    EXPECT_EQ(job->Ranges(), 7);
    QStringList pairs;
    for (int i = 0; i < job->SearchLines()->Count(); ++i)
        pairs << job->SearchLine(i)->Search_Box() + QStringLiteral("->") + job->SearchLine(i)->Replace_Box();
    EXPECT_EQ(pairs, (QStringList{QStringLiteral("colour->color"), QStringLiteral("favourite->favorite"),
                                  QStringLiteral("organise->organize")}));
}

} // namespace
} // namespace scribane
