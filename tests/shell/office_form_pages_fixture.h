#pragma once
// The product's main window in a fresh application context, with its
// deferred start-up run, and helpers that take settings objects through
// settings files into the window and back.

#include "tests/foundation/context/context_fixture.h"
#include "tests/support/scripted_messages.h"

#include "engine/job/job_host.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "shell/main_window/main_form.h"
#include "shell/grid/search_line_grid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>

namespace scribane::testing {

// A line with the given texts.
inline TSearchLine* newLine(const QString& find, const QString& replace)
{
    auto line = create<TSearchLine>();
    line->SetSearch_Box(find);
    line->SetReplace_Box(replace);
    return line.release();
}

class OfficeFormPagesTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
        form = createForm<TForm1>();
        QCoreApplication::processEvents();
        ensurePanelLists();
    }

    void TearDown() override
    {
        // The window is the job host while it exists.
        if (jobHost() == static_cast<IJobHost*>(form.get()))
            setJobHost(nullptr);
        form.reset();
        ContextTest::TearDown();
    }

    // The option panel's lists as the product has them (filled here only
    // when the panel does not fill them itself).
    void ensurePanelLists()
    {
        if (form->searchType && form->searchType->count() == 0)
            form->searchType->addItems({"Normal search", "Use wildcards", "Sounds like", "Find all word forms",
                                        "Glyphmatch wildcards", "Perl regex wildcards", "Find image"});
        if (form->lookInType && form->lookInType->count() == 0) {
            for (int i = 0; i < 14; ++i) {
                auto* item = new QListWidgetItem(QString("look-in %1").arg(i), form->lookInType);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
        }
        if (form->highlight && form->highlight->count() == 0)
            form->highlight->addItems({"No", "Yes", "Remove"});
    }

    QString fileName(const QString& name) const { return root + name; }

    // `source` written as a settings file, read into the window's settings
    // and shown in the pages.
    void loadIntoWindow(TSettings& source, const QString& name = "job.SBJ")
    {
        source.saveToFile(fileName(name));
        form->GetSettings()->loadFromFile(fileName(name));
        form->loadSettings();
    }

    TSettings& windowSettings() { return *qobject_cast<TSettings*>(form->GetSettings()); }

    std::unique_ptr<TForm1> form;
};

} // namespace scribane::testing
