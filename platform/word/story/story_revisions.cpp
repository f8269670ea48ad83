/*
 * Writes the markup of tracked changes. A RevisionIds counter hands out ids for a whole document;
 * it is seeded once, on the first take, from the highest w:id found by a full walk of the tree. A
 * RevisionWriter creates or flags w:ins, w:del and property-change elements, and stamps each one
 * through stamp() with a fresh id, the author as UTF-8, and a UTC date cut to the minute. The date
 * is fixed once, when the writer is constructed, so every stamp from one writer shares it. Deleted
 * text is marked by renaming w:t and w:instrText in place.
 */
#include "platform/word/story/story_revisions.h"

#include <QTimeZone>

#include <cstdlib>
#include <cstring>

namespace scribane::word {

long long RevisionIds::take()
{
    // The highest id is looked up only on the first take, and every later id counts up from it.
    // For example, if the highest id in use is 41, the takes return 42, 43 and so on.
    if (!FStarted) {
        FNext = FHighestInUse() + 1;
        FStarted = true;
    }
    return FNext++;
}

long long highestWordId(const XmlNames& names, const pugi::xml_node& root)
{
    const std::string idName = names.q("id");
    long long highest = -1;
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
        pugi::xml_node n = pending.back();
        pending.pop_back();
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            // std::atoll reads a value that does not start with digits as 0, so such an id can
            // raise the result only as far as 0.
            if (pugi::xml_attribute id = c.attribute(idName.c_str()))
                highest = std::max(highest, std::atoll(id.value()));
            // An explicit stack replaces recursion, so a deep tree does not deepen the call stack.
            // The order of the visit does not matter for a maximum.
            pending.push_back(c);
        }
    }
    return highest;
}

RevisionWriter::RevisionWriter(const XmlNames& names, RevisionIds& ids, const QString& author, const QDateTime& date)
    : FNames(names), FAuthor(author), FAuthorUtf8(author.toUtf8()), FIds(ids)
{
    QDateTime utc = (date.isValid() ? date : QDateTime::currentDateTimeUtc()).toUTC();
    QTime time = utc.time();
    // Seconds are dropped, so 14:37:52 becomes 14:37:00. Every stamp this writer makes carries
    // that same minute.
    utc.setTime(QTime(time.hour(), time.minute(), 0));
    FDate = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toUtf8();
}

void RevisionWriter::stamp(pugi::xml_node element)
{
    // Any old id, author or date is removed first, so append_attribute never leaves two of the
    // same name. A copied element ends up with this writer's values.
    for (const char* a : {"id", "author", "date"})
        element.remove_attribute(FNames.q(a).c_str());
    element.append_attribute(FNames.q("id").c_str()) = FIds.take();
    element.append_attribute(FNames.q("author").c_str()) = FAuthorUtf8.constData();
    element.append_attribute(FNames.q("date").c_str()) = FDate.constData();
}

pugi::xml_node RevisionWriter::create(pugi::xml_node parent, pugi::xml_node before, const char* local)
{
    pugi::xml_node element = before ? parent.insert_child_before(FNames.q(local).c_str(), before)
                                    : parent.append_child(FNames.q(local).c_str());
    stamp(element);
    return element;
}

void RevisionWriter::flag(pugi::xml_node rPr, const char* local)
{
    if (FNames.child(rPr, local))
        return;
    pugi::xml_node element = rPr.prepend_child(FNames.q(local).c_str());
    // When the rPr already has a w:ins, the new w:del is moved after it, so the ins always comes
    // first.
    if (std::strcmp(local, "del") == 0)
        if (pugi::xml_node ins = FNames.child(rPr, "ins"))
            element = rPr.insert_move_after(element, ins);
    stamp(element);
}

void RevisionWriter::markTextDeleted(pugi::xml_node run) const
{
    for (pugi::xml_node c : run.children()) {
        if (c.type() != pugi::node_element)
            continue;
        // The recursion into other children reaches w:t and w:instrText at any depth below the
        // run.
        if (FNames.is(c, "t"))
            c.set_name(FNames.q("delText").c_str());
        else if (FNames.is(c, "instrText"))
            c.set_name(FNames.q("delInstrText").c_str());
        else
            markTextDeleted(c);
    }
}

void RevisionWriter::recordPropertyChange(pugi::xml_node properties)
{
    bool paragraph = FNames.is(properties, "pPr");
    const char* changeName = paragraph ? "pPrChange" : "rPrChange";
    // An existing record is kept as it is, so the first recorded state survives any later changes.
    if (FNames.child(properties, changeName))
        return;
    pugi::xml_node change = properties.append_child(FNames.q(changeName).c_str());
    stamp(change);
    pugi::xml_node old = change.append_child(FNames.q(paragraph ? "pPr" : "rPr").c_str());
    for (pugi::xml_node c : properties.children()) {
        if (c == change || c.type() != pugi::node_element)
            continue;
        static const char* const skipped[] = {"ins", "del", "moveFrom", "moveTo", "rPr", "sectPr"};
        bool skip = false;
        // Revision markers and sectPr are left out of the old properties. A child rPr is left out
        // only when the properties are a pPr, where it holds the mark's run properties.
        for (const char* s : skipped)
            skip = skip || (FNames.is(c, s) && !(std::strcmp(s, "rPr") == 0 && !paragraph));
        if (!skip)
            old.append_copy(c);
    }
}

void RevisionWriter::assignNewId(pugi::xml_node element)
{
    pugi::xml_attribute id = element.attribute(FNames.q("id").c_str());
    if (!id)
        id = element.append_attribute(FNames.q("id").c_str());
    // Only the id changes; the author and date attributes already on the element stay untouched.
    id = FIds.take();
}

// Unlike assignNewId, this replaces the author and date as well, taking them from this writer.
void RevisionWriter::renumber(pugi::xml_node element) { stamp(element); }

} // namespace scribane::word
