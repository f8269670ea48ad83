#pragma once
// What the job-model tests share.

#include "jobmodel/settings.h"
#include "persistence/object_creation.h"

namespace scribane::testing {

// Registers the job-model classes (once).
inline void registerJobModel()
{
    static const bool done = [] {
        RegisterJobModelClasses();
        return true;
    }();
    (void)done;
}

} // namespace scribane::testing
