#pragma once
// Types shared by the SharePoint access classes.

namespace scribane {

// How a failed operation is reported.
enum class TErrorBehavior {
    ebIgnore = 0,         // logged only
    ebShowMessage = 1,    // an information box (from any thread)
    ebRaiseException = 2, // an Exception carrying the failure text
    ebDefault = 3,        // the object's own default, which is ebIgnore
};

enum class TSharePointCheckingType { spctMinorCheckin, spctMajorCheckin, spctOverwriteCheckin };

} // namespace scribane
