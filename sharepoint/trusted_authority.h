#pragma once
// The certificate authority of the SharePointCertificateAuthority setting
// (application.data): trusted for every SharePoint server from the first
// SharePoint object on, besides the system's authorities.

namespace scribane {

// Reads the setting and trusts its file, once per file name in a run; a file
// without a certificate is logged once as an error.
void TrustConfiguredCertificateAuthority();

} // namespace scribane
