// Shapes and their groups, inline shapes, and the source names of linked
// pictures and objects.

#include "engine/look_in_places.h"

#include "engine/replace_engine.h"
#include "engine/replace_job.h"

namespace scribane {

using ole::OleObject;

void TLookInPlaces::searchShapes(const OleObject& shapes)
{
    Q_UNUSED(shapes);
}

void TLookInPlaces::searchInlineShapes(const OleObject& document)
{
    Q_UNUSED(document);
}

void TLookInPlaces::searchLinks(const OleObject& shapes)
{
    Q_UNUSED(shapes);
}

void TLookInPlaces::searchRangeShapes(const OleObject& shapes, TSearchLine& line)
{
    Q_UNUSED(shapes);
    Q_UNUSED(line);
}

void TLookInPlaces::searchRangeInlineShapes(const OleObject& headerOrFooter, TSearchLine& line)
{
    Q_UNUSED(headerOrFooter);
    Q_UNUSED(line);
}

} // namespace scribane
