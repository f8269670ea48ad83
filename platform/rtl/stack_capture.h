#pragma once
// Exceptions take the call stack where they are made (exception.h). While a
// NoStackCapture lives on a thread, the exceptions made on that thread take
// none: failures the code expects and handles itself, and errors that cross
// to another process as their fields only. Their stackTrace() is empty.

namespace scribane {

class NoStackCapture {
public:
    NoStackCapture();
    ~NoStackCapture();
    NoStackCapture(const NoStackCapture&) = delete;
    NoStackCapture& operator=(const NoStackCapture&) = delete;
};

} // namespace scribane
