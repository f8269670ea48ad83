/*
 * Scans the job's search lines in list order, skipping null entries, and answers true at the first
 * one whose ranges hold the body.
 */
#include "engine/look_in/body_text_boxes.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings_with_list.h"

namespace scribane {

bool bodyPassSearchesTextBoxes(TSettingsBaseWithList& job)
{
    for (int i = 0; i < job.SearchLines()->Count(); ++i)
        if (const TSearchLine* line = job.SearchLine(i); line && holdsPlace(line->Ranges(), liBody))
            return true;
    return false;
}

} // namespace scribane
