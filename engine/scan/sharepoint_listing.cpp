/*
 * Lists one SharePoint folder in the shape of a local folder listing. The shared SharePoint object
 * is first pointed at the folder, carrying the log-on found for it. Its search then collects each
 * entry that matches the mask. A failed first search becomes an error code plus text instead of
 * entries. The entries come back sorted by name, ignoring case.
 */
#include "engine/scan/sharepoint_listing.h"

#include "platform/system/last_error.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/webdav_files.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/url_credentials.h"
#include "sharepoint/url_log_on.h"


#include <algorithm>

namespace scribane {

TFolderListing ListSharePointFolder(TEasySharePoint& sharePoint, const QString& folderUrl, const QString& mask)
{
    TFolderListing listing;
    // Listed with the log-on found for the folder, as its documents are
    // read: an address naming nobody takes its server's log-on of this run.
    const TUrlLogOn logOn = FindUrlLogOn(folderUrl);
    // The credentials are rebuilt on the bare address, so a user or password already in
    // `folderUrl` is replaced by the found log-on. Without a found log-on the address is used
    // exactly as given.
    sharePoint.SetWorkingUrl(logOn.found() ? UrlWithCredentials(UrlNoCredentials(folderUrl), logOn.userName,
                                                                logOn.password)
                                           : folderUrl,
                             true, TErrorBehavior::ebShowMessage);
    TSharePointSearchRec search;
    // The directory attribute is part of the search mask, so subfolders come back as entries
    // alongside files.
    const int attributes = platform::FILE_ATTR_DIRECTORY | platform::FILE_ATTR_READONLY | platform::FILE_ATTR_NORMAL;
    if (!sharePoint.FindFirst(mask, attributes, search, TErrorBehavior::ebDefault)) {
        const int code = sharePoint.FindResult();
        // Codes 2 and 18 both count as nothing found. Any other positive code is passed on as it
        // is, and zero or a negative code becomes path-not-found. The listing then holds no
        // entries.
        listing.error = code == 2 || code == 18 ? platform::ERROR_FILE_NOT_FOUND
                        : code > 0              ? static_cast<std::uint32_t>(code)
                                                : platform::ERROR_PATH_NOT_FOUND;
        listing.errorText = sharePoint.GetErrors();
        // The object's collected errors are preferred; the system text for the code only fills in
        // when nothing was collected.
        if (listing.errorText.isEmpty())
            listing.errorText = platform::windowsErrorText(listing.error);
        return listing;
    }
    do {
        const platform::RemoteSearchRec& found = search.SearchRec;
        TFolderEntry entry;
        entry.name = platform::shownPathName(found.Name);
        entry.kind = (found.Attr & platform::FILE_ATTR_DIRECTORY) ? TFolderEntry::Kind::Folder : TFolderEntry::Kind::File;
        entry.readOnly = (found.Attr & platform::FILE_ATTR_READONLY) != 0;
        // The remote file time is converted to local time, the form the scan's date window
        // compares in.
        entry.lastModified = platform::dateTimeFromFileTime(found.Time).toLocalTime();
        listing.entries.push_back(entry);
    } while (sharePoint.FindNext(search));
    // The search is closed only after a successful first find; the failure path above returns
    // without it.
    sharePoint.FindClose(search);
    // Case-insensitive order, with exact case breaking ties: "A.doc" comes before "a.doc" because
    // 'A' sorts below 'a'. The stable sort keeps identical names in the order the server returned
    // them.
    std::stable_sort(listing.entries.begin(), listing.entries.end(), [](const TFolderEntry& a, const TFolderEntry& b) {
        const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    return listing;
}

} // namespace scribane
