/*
 * Keeps a process-wide registry of element lists, matched by resource name without regard to
 * letter case; the last registration under a name wins. Element lookups are linear scans that
 * return the first match. RibbonDisplayText turns markup text into shown text.
 */
#include "platform/ribbon/ribbon_markup.h"

#include <vector>

namespace scribane::ribbon {

namespace {

std::vector<std::shared_ptr<const TRibbonMarkupElementList>>& registry()
{
    // A function-local static, created on first use.
    static std::vector<std::shared_ptr<const TRibbonMarkupElementList>> lists;
    return lists;
}

} // namespace

TRibbonMarkupElementList::TRibbonMarkupElementList(QString resourceName) : FResourceName(std::move(resourceName)) {}

void TRibbonMarkupElementList::Add(const TRibbonMarkupElement& element)
{
    FElements.append(element);
}

const TRibbonMarkupElement* TRibbonMarkupElementList::FindById(int id) const
{
    for (const TRibbonMarkupElement& element : FElements)
        if (element.ID == id)
            return &element;
    return nullptr;
}

const TRibbonMarkupElement* TRibbonMarkupElementList::FindByName(const QString& name) const
{
    for (const TRibbonMarkupElement& element : FElements)
        if (element.Name == name)
            return &element;
    return nullptr;
}

void RegisterRibbonMarkup(std::shared_ptr<const TRibbonMarkupElementList> list)
{
    // A null list is ignored and leaves the registry unchanged.
    if (!list)
        return;
    auto& lists = registry();
    // Removes any list whose name differs only in case, so registering "Main" replaces "MAIN".
    std::erase_if(lists, [&list](const auto& known) {
        return known->ResourceName().compare(list->ResourceName(), Qt::CaseInsensitive) == 0;
    });
    lists.push_back(std::move(list));
}

std::shared_ptr<const TRibbonMarkupElementList> FindRibbonMarkup(const QString& resourceName)
{
    for (const auto& list : registry())
        if (list->ResourceName().compare(resourceName, Qt::CaseInsensitive) == 0)
            return list;
    return nullptr;
}

QString RibbonDisplayText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "&Save && Close" gives "Save & Close". A lone trailing "&" is dropped.
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                shown += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        shown += text.at(i);
    }
    return shown;
}

} // namespace scribane::ribbon
