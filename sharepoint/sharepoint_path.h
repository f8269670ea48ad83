#pragma once
// Whether a path names a SharePoint document library rather than a local file
// or folder: an http or https address with a host (protocol in any case).
// Such a text is never taken for a local path. An address that passes is
// checked against SharePoint's length limits, which may abandon the caller
// with a silent abort after showing why (TSharePoint::CheckUrlLimits).

#include <QString>

namespace scribane {

bool IsSharePointPath(const QString& path);

} // namespace scribane
