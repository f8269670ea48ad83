// The product's window comes up with its pages and a settings object.
#include "jobmodel/settings.h"
#include "shell/main_window/main_form.h"

#include <QTabWidget>
#include <gtest/gtest.h>

namespace scribane {
namespace {

TEST(MainFormCreation, HasFivePagesAndSettings)
{
    auto form = createForm<TForm1>();
    ASSERT_NE(form->GetSettings(), nullptr);
    EXPECT_NE(qobject_cast<TSettings*>(form->GetSettings()), nullptr);
    EXPECT_EQ(form->PageControl->count(), 5);
}

} // namespace
} // namespace scribane
