// Every office-dialog test runs with the argument classes registered, as the
// program registers them at start-up, and with the Word stand-in and its
// dialogs available for the private instances.

#include "officedialogs/word_dialog_arguments.h"
#include "platform/word/dialogs/word_dialogs.h"
#include "platform/word/word_registration.h"

#include <gtest/gtest.h>

namespace {

class OfficeDialogsRegistration : public ::testing::Environment {
public:
    void SetUp() override
    {
        scribane::officedialogs::RegisterWordDialogArguments();
        scribane::word::registerWordStandIn();
        scribane::word::dialogs::registerWordDialogs();
    }
};

[[maybe_unused]] auto* const registration = ::testing::AddGlobalTestEnvironment(new OfficeDialogsRegistration);

} // namespace
