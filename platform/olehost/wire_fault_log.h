#pragma once
// Where either side of a host connection tells why a message could not be
// read (the request or reply it failed, or the connection it ended). Each
// text goes to the standard error stream unless the program sets its own log.

#include <QString>

#include <functional>

namespace scribane::olehost {

void setWireFaultLog(std::function<void(const QString&)> log);
void logWireFault(const QString& text);

} // namespace scribane::olehost
