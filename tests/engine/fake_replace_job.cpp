#include "tests/engine/fake_replace_job.h"

#include "jobmodel/search_line.h"
#include "persistence/object_creation.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

namespace scribane::testing {

FakeReplaceJob::FakeReplaceJob()
{
    // A fixture may make its job before SetUp registers anything.
    static const bool registered = [] {
        RegisterJobModelClasses();
        word::registerWordStandIn();
        return true;
    }();
    (void)registered;
    settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    application = ole::createOleObject(QStringLiteral("Word.Application"));
}

FakeReplaceJob::~FakeReplaceJob()
{
    try {
        closeWithoutSaving();
        application.call(QStringLiteral("Quit"));
    } catch (...) {
    }
}

void FakeReplaceJob::open(const QString& name)
{
    closeWithoutSaving();
    fileName = name;
    fileChanges = 0;
    document = application.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {name}).toObject();
}

void FakeReplaceJob::saveAndClose()
{
    if (!document)
        return;
    document.call(QStringLiteral("Save"));
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
    document = ole::OleObject();
}

void FakeReplaceJob::closeWithoutSaving()
{
    if (!document)
        return;
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
    document = ole::OleObject();
}

TSearchLine& FakeReplaceJob::addLine(const QString& find, const QString& replace, int searchType)
{
    // Body only; tests set the places, options and prompt they need.
    auto line = TSearchLine::create1(find, replace, searchType, 1, false, false, false, 0, 0, false, false);
    TSearchLine& result = *line;
    settings->SearchLines()->AddObject(QString(), line.release());
    return result;
}

} // namespace scribane::testing
