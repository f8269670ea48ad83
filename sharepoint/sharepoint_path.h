#pragma once
// Whether a path names a SharePoint document library rather than a local file
// or folder: an http or https address with a host, which names nothing on
// this machine. Local paths, even odd ones such as "http:/x", are never
// SharePoint addresses when they (or their folder) exist.

#include <QString>

namespace scribane {

bool IsSharePointPath(const QString& path);

} // namespace scribane
