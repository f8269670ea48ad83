/*
 * Implements the two list classes over std::vector. Every indexed access is bounds-checked and
 * raises EListError naming the bad index. When a list owns its objects, each object it drops
 * through replacement, deletion or clearing is freed.
 */
#include "persistence/object_lists.h"

#include "platform/rtl/exception.h"

namespace scribane {

namespace {

[[noreturn]] void indexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

TStringList::~TStringList()
{
    // Clearing in the destructor frees owned objects when the list itself is destroyed.
    Clear();
}

void TStringList::checkIndex(int index) const
{
    // Valid indexes run from 0 to Count() - 1, so any index on an empty list raises.
    if (index < 0 || index >= Count())
        indexError(index);
}

QString TStringList::Strings(int index) const
{
    checkIndex(index);
    return FItems[static_cast<size_t>(index)].text;
}

void TStringList::SetStrings(int index, const QString& text)
{
    checkIndex(index);
    FItems[static_cast<size_t>(index)].text = text;
}

QObject* TStringList::Objects(int index) const
{
    checkIndex(index);
    return FItems[static_cast<size_t>(index)].object;
}

void TStringList::SetObjects(int index, QObject* object)
{
    checkIndex(index);
    QObject*& slot = FItems[static_cast<size_t>(index)].object;
    // Storing the object already in the slot returns early; otherwise an owned object would be
    // freed while still stored.
    if (slot == object)
        return;
    QObject* old = slot;
    // The new pointer goes into the slot before the old object is freed, so the list never holds a
    // freed pointer.
    slot = object;
    if (FOwnsObjects)
        delete old;
}

int TStringList::AddObject(const QString& text, QObject* object)
{
    // Duplicate texts and objects are accepted; the index returned is that of the new last item.
    FItems.push_back({text, object});
    return Count() - 1;
}

void TStringList::Insert(int index, const QString& text, QObject* object)
{
    // Unlike checkIndex, Count() itself is accepted here, and it appends.
    if (index < 0 || index > Count())
        indexError(index);
    FItems.insert(FItems.begin() + index, Item{text, object});
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    QObject* old = FItems[static_cast<size_t>(index)].object;
    // The item is erased before its object is freed, so the list never holds the freed pointer.
    FItems.erase(FItems.begin() + index);
    if (FOwnsObjects)
        delete old;
}

void TStringList::Clear()
{
    // Swapping first leaves the list empty while owned objects are freed, so anything reached from
    // their destructors sees no dangling entries.
    std::vector<Item> items;
    items.swap(FItems);
    if (FOwnsObjects)
        for (const Item& item : items)
            delete item.object;
}

int TStringList::IndexOf(const QString& text) const
{
    // Linear search, so the cost grows with the list; the first case-insensitive match wins.
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].text.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------

TObjectList::~TObjectList()
{
    // Owned items are freed here because a TObjectList owns them unless told otherwise.
    Clear();
}

void TObjectList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
}

QObject* TObjectList::Items(int index) const
{
    checkIndex(index);
    return FItems[static_cast<size_t>(index)];
}

void TObjectList::SetItems(int index, QObject* object)
{
    checkIndex(index);
    QObject*& slot = FItems[static_cast<size_t>(index)];
    if (slot == object)
        return;
    QObject* old = slot;
    slot = object;
    if (FOwnsObjects)
        delete old;
}

int TObjectList::Add(QObject* object)
{
    FItems.push_back(object);
    return Count() - 1;
}

void TObjectList::Insert(int index, QObject* object)
{
    if (index < 0 || index > Count())
        indexError(index);
    FItems.insert(FItems.begin() + index, object);
}

void TObjectList::Delete(int index)
{
    // Extract does the bounds check and the removal, so Delete and Extract differ only in freeing.
    QObject* old = Extract(index);
    if (FOwnsObjects)
        delete old;
}

QObject* TObjectList::Extract(int index)
{
    checkIndex(index);
    QObject* old = FItems[static_cast<size_t>(index)];
    FItems.erase(FItems.begin() + index);
    return old;
}

void TObjectList::Clear()
{
    std::vector<QObject*> items;
    items.swap(FItems);
    if (FOwnsObjects)
        for (QObject* item : items)
            delete item;
}

int TObjectList::IndexOf(const QObject* object) const
{
    // Compares pointers only: equal but distinct objects are not found.
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)] == object)
            return i;
    return -1;
}

} // namespace scribane
