/*
 * Decides whether a path is a SharePoint address by deferring to TSharePoint::isSharePointURL.
 */
#include "sharepoint/sharepoint_path.h"

#include "sharepoint/sharepoint.h"

namespace scribane {

bool IsSharePointPath(const QString& path)
{
    return TSharePoint::isSharePointURL(path);
}

} // namespace scribane
