#include "jobmodel/look_in_names.h"

#include <mutex>

namespace scribane {

namespace {

std::mutex& namesLock()
{
    static std::mutex lock;
    return lock;
}

QStringList& installedNames()
{
    static QStringList names;
    return names;
}

} // namespace

QStringList EnglishLookInLocationNames()
{
    return {
        QStringLiteral("Body"),
        QStringLiteral("Headers"),
        QStringLiteral("Footers"),
        QStringLiteral("Inside hyperlink addresses"),
        QStringLiteral("Inside subdocument filenames"),
        QStringLiteral("Inside shapes/text boxes"),
        QStringLiteral("Inside inline shapes/text boxes"),
        QStringLiteral("Built in properties"),
        QStringLiteral("Custom properties"),
        QStringLiteral("Bookmark names"),
        QStringLiteral("Form drop down choices"),
        QStringLiteral("Document template"),
        QStringLiteral("Code Modules"),
        QStringLiteral("Links (OLE and DDE)"),
    };
}

QStringList LookInLocationNames()
{
    std::lock_guard guard(namesLock());
    return installedNames().isEmpty() ? EnglishLookInLocationNames() : installedNames();
}

void SetLookInLocationNames(const QStringList& names)
{
    std::lock_guard guard(namesLock());
    installedNames() = names;
}

} // namespace scribane
