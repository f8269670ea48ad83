// Places that are names and texts Word does not search: bookmark names,
// drop-down entries, the attached template, document properties and the
// code modules.

#include "engine/look_in_places.h"

#include "engine/replace_engine.h"
#include "engine/replace_job.h"

namespace scribane {

using ole::OleObject;

void TLookInPlaces::searchBookmarks(const OleObject& document, TSearchLine& line)
{
    Q_UNUSED(document);
    Q_UNUSED(line);
}

void TLookInPlaces::searchDropDowns(const OleObject& document, TSearchLine& line)
{
    Q_UNUSED(document);
    Q_UNUSED(line);
}

void TLookInPlaces::handleTemplate(const OleObject& document, TSearchLine& line)
{
    Q_UNUSED(document);
    Q_UNUSED(line);
}

void TLookInPlaces::replaceInDocumentProperties(const OleObject& document, bool builtIn, TSearchLine& line)
{
    Q_UNUSED(document);
    Q_UNUSED(builtIn);
    Q_UNUSED(line);
}

void TLookInPlaces::replaceInCodeModules(const OleObject& document, TSearchLine& line)
{
    Q_UNUSED(document);
    Q_UNUSED(line);
}

} // namespace scribane
