// Field codes: shown (and the locked fields unlocked) while a line searches
// inside them; and the update of every field after the places.

#include "engine/look_in_places.h"

#include "engine/replace_job.h"

namespace scribane {

using ole::OleObject;

void TLookInPlaces::startDocument(bool originalFieldCodes)
{
    fInsideFieldCodes = originalFieldCodes;
    FUnlockedFields.clear();
}

void TLookInPlaces::SetInsideFieldCodes(bool value)
{
    Q_UNUSED(value);
}

void TLookInPlaces::updateAllFields() {}

} // namespace scribane
