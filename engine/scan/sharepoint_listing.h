#pragma once
// One listing of a SharePoint library folder for the file scan, in the form
// of a local listing (folder_listing.h): the entries of the folder address
// (ending with "/") that match the mask, through the scan's SharePoint
// object, whose working address becomes the folder with the log-on found
// for it (sharepoint/url_log_on.h). Names come in the
// shown form (platform/webdav/remote_path.h, shownPathName), so folder
// address + name is the entry's address as it is shown. A
// listing that fails for another reason than finding nothing carries the
// object's collected errors as its text.

#include "engine/scan/folder_listing.h"

namespace scribane {

class TEasySharePoint;

TFolderListing ListSharePointFolder(TEasySharePoint& sharePoint, const QString& folderUrl, const QString& mask);

} // namespace scribane
