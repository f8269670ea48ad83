#pragma once
// The Word stand-in and the job-model classes registered once, for fixtures
// whose members start a Word before SetUp runs (a FakeReplaceJob member):
// declare a StandInRegistered member before it.

#include "jobmodel/settings.h"
#include "platform/word/word_registration.h"

namespace scribane::testing {

struct StandInRegistered {
    StandInRegistered()
    {
        static const bool once = [] {
            RegisterJobModelClasses();
            word::registerWordStandIn();
            return true;
        }();
        (void)once;
    }
};

} // namespace scribane::testing
