#include "platform/system/local_time_zone.h"

#include <cstdlib>

namespace scribane::platform {

void readLocalTimeZoneOnce()
{
    // The zone file the C library reads when TZ is not set; the leading
    // colon names a file.
    ::setenv("TZ", ":/etc/localtime", 0);
}

} // namespace scribane::platform
