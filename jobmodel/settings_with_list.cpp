/*
 * Keeps the search-line list of the job options and switches its ownership of lines around copies
 * and loads. Before a load the entries and the ownership flag are remembered and ownership is
 * turned off, so nothing the read replaces is freed mid-read. checkAfterLoad then requires every
 * entry to hold a TSearchLine, and finishLoad settles the outcome: a success frees replaced lines
 * if the list owned them, a failure frees what the read added and puts the remembered entries
 * back.
 */
#include "jobmodel/settings_with_list.h"

#include "jobmodel/search_line.h"

#include <QSet>

namespace scribane {

TSettingsBaseWithList::TSettingsBaseWithList(QObject* AOwner, const QString& ADefaultExt)
    : TOfficeBase(AOwner, ADefaultExt)
{
}

void TSettingsBaseWithList::AfterConstruction()
{
    // FSearchLines is looked at only after the base step, and a list that is still null is left
    // alone.
    TOfficeBase::AfterConstruction();
    if (FSearchLines)
        FSearchLines->SetOwnsObjects(false);
}

TSearchLine* TSettingsBaseWithList::SearchLine(int AIndex) const
{
    // Null both for an entry without an object and for one holding another class; the index is
    // passed on unchecked.
    return qobject_cast<TSearchLine*>(FSearchLines->Objects(AIndex));
}

void TSettingsBaseWithList::CopyFrom(const TSerializableObject* ASource, bool AIncludeMissingProperties)
{
    // The serializer appends a clone of every source line to the list: the
    // copy owns those, and keeps none of the lines it held.
    if (FSearchLines && ASource != this) {
        // Clear runs under the old flag, so the old lines are freed only if the list owned them,
        // and only then does it take ownership of the clones. A copy from itself skips this, which
        // would otherwise empty the source before reading it.
        FSearchLines->Clear();
        FSearchLines->SetOwnsObjects(true);
    }
    TOfficeBase::CopyFrom(ASource, AIncludeMissingProperties);
}

QString TSettingsBaseWithList::str(int i)
{
    // Index 38 is answered here; every other index goes to the base.
    if (i == 38)
        return QStringLiteral("SearchLine");
    return TOfficeBase::str(i);
}

void TSettingsBaseWithList::clearBeforeLoad()
{
    TOfficeBase::clearBeforeLoad();
    if (!FSearchLines)
        return;
    // Ownership is dropped just for the Clear and then set back as it was, so emptying before a
    // load frees nothing.
    const bool owns = FSearchLines->OwnsObjects();
    FSearchLines->SetOwnsObjects(false);
    FSearchLines->Clear();
    FSearchLines->SetOwnsObjects(owns);
}

void TSettingsBaseWithList::rememberBeforeLoad()
{
    TOfficeBase::rememberBeforeLoad();
    FRememberedLines.clear();
    if (!FSearchLines)
        return;
    for (int i = 0; i < FSearchLines->Count(); ++i)
        FRememberedLines.append({FSearchLines->Strings(i), FSearchLines->Objects(i)});
    // While a file is read no line may be freed: a failed read puts them back.
    FRememberedOwnership = FSearchLines->OwnsObjects();
    FSearchLines->SetOwnsObjects(false);
}

void TSettingsBaseWithList::checkAfterLoad()
{
    TOfficeBase::checkAfterLoad();
    for (int i = 0; FSearchLines && i < FSearchLines->Count(); ++i) {
        QObject* object = FSearchLines->Objects(i);
        // Lines are numbered from 1. The message names "nothing" for a null entry, a serializable
        // object's actual class name, or else the Qt class name. The throw comes before
        // finishLoad(true), so the remembered entries are still held.
        if (!qobject_cast<TSearchLine*>(object))
            throw ESettingsFileError(
                QStringLiteral("Search line %1 is not a TSearchLine but \"%2\"")
                    .arg(i + 1)
                    .arg(!object ? QStringLiteral("nothing")
                                 : qobject_cast<TSerializableObject*>(object)
                                       ? qobject_cast<TSerializableObject*>(object)->ActualClassName()
                                       : QString::fromLatin1(object->metaObject()->className())));
    }
    finishLoad(true);
}

void TSettingsBaseWithList::restoreAfterFailedLoad()
{
    finishLoad(false);
    TOfficeBase::restoreAfterFailedLoad();
}

void TSettingsBaseWithList::finishLoad(bool ASucceeded)
{
    if (!FSearchLines)
        return;
    // The sets compare by identity, so an object listed twice is deleted once. With remembered A,
    // B and present B, C, a success with an owning list deletes A; a failure deletes C and
    // rebuilds the list as A, B with their old texts. Null entries are never deleted.
    QSet<QObject*> remembered;
    for (const Entry& entry : std::as_const(FRememberedLines))
        remembered.insert(entry.object);
    QSet<QObject*> present;
    for (int i = 0; i < FSearchLines->Count(); ++i)
        present.insert(FSearchLines->Objects(i));
    if (ASucceeded) {
        // An owning list frees the lines the file replaced.
        if (FRememberedOwnership)
            for (QObject* object : std::as_const(remembered))
                if (object && !present.contains(object))
                    delete object;
    } else {
        // The lines of the failed read go; the earlier ones come back.
        for (QObject* object : std::as_const(present))
            if (object && !remembered.contains(object))
                delete object;
        FSearchLines->SetOwnsObjects(false);
        FSearchLines->Clear();
        for (const Entry& entry : std::as_const(FRememberedLines))
            FSearchLines->AddObject(entry.text, entry.object);
    }
    FSearchLines->SetOwnsObjects(FRememberedOwnership);
    FRememberedLines.clear();
}

} // namespace scribane
