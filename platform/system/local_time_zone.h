#pragma once
// The local time zone read once for the whole run. Without TZ, the C library
// looks at /etc/localtime again at every conversion to or from local time,
// a file system call each (the zip library makes one for every entry of
// every document it opens or saves). Naming that same file in TZ gives the
// same zone, read at the first conversion only.

namespace scribane::platform {

// Names /etc/localtime in TZ when TZ is not set; a TZ the user set stands.
// Call before any thread starts: it changes the environment.
void readLocalTimeZoneOnce();

} // namespace scribane::platform
