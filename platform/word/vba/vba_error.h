#pragma once
// What reading or writing a VBA project raises when its bytes are damaged or
// its text cannot be stored: a plain error with the cause as one phrase. The
// document model turns it into the document's own error.

#include <stdexcept>
#include <string>

namespace scribane::word {

class VbaError : public std::runtime_error {
public:
    explicit VbaError(const std::string& cause) : std::runtime_error(cause) {}
};

} // namespace scribane::word
