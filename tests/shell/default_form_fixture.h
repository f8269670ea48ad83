#pragma once
// The main-window base on its own: a small derived window that creates the
// application context as the product's window does, keeps one "page" value
// (FirstOnly) in place of real pages, records what reaches its overrides, and
// ends the program into a recorder instead of the application.

#include "tests/support/scripted_messages.h"
#include "tests/support/test_environment.h"

#include "foundation/context/registration.h"
#include "foundation/files/shell_open.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"
#include "shell/main_window/default_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace scribane::testing {

class TTestMainWindow : public TdefaultForm {
public:
    TTestMainWindow()
    {
        RegisterJobModelClasses();
        applicationTerminator = [this](int code) { terminatedWith = code; };
        chooseOpenFileName = [this](const QString&) { return openAnswer; };
        chooseSaveFileName = [this](const QString& current) {
            ++saveDialogs;
            saveDialogStartedAt = current;
            return saveAnswer;
        };
    }

    void getSupportInfo(QList<TSupportAttachment>&, QString&, QString&) override {}
    void createRegistration() override
    {
        ++registrations;
        SetRegistration(scribane::create<TRegistration>(appScribane, QStringLiteral("Scribane"), QStringLiteral("scribane"),
                                              QStringLiteral("key"), TAboutButtonEvent{},
                                              QStringLiteral("https://www.quorvel.com/scribane.html"),
                                              QStringLiteral("https://www.quorvel.com/"),
                                              QStringLiteral("scribane.chm")));
    }
    void loadSettings() override
    {
        pageFirstOnly = productSettings()->FirstOnly();
        TdefaultForm::loadSettings();
    }
    void saveSettings(TSettingsBase* asettings) override
    {
        ++saves;
        qobject_cast<TSettings*>(asettings)->SetFirstOnly(pageFirstOnly);
    }
    void eachCommandLineParam(const QString& parameter) override
    {
        seen << parameter;
        TdefaultForm::eachCommandLineParam(parameter);
    }
    void openFile(const QString& filename) override
    {
        opened << filename;
        if (openForReal)
            TdefaultForm::openFile(filename);
    }
    bool jobsAlive() const override { return alive; }
    bool anotherCopyWasRunning() const override { return anotherCopy; }

    TSettings* productSettings() const { return qobject_cast<TSettings*>(GetSettings()); }
    using TdefaultForm::windowTag;

    // The one "control" of this window.
    bool pageFirstOnly = false;
    int saves = 0;
    int registrations = 0;
    QStringList seen;
    QStringList opened;
    bool openForReal = false;
    bool alive = false;
    bool anotherCopy = false;
    std::optional<int> terminatedWith;
    QString openAnswer;
    QString saveAnswer;
    int saveDialogs = 0;
    QString saveDialogStartedAt;
};

// Each test has its own documents folder (the user folder with the default
// settings file) and no application context before its window.
class DefaultFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistration(nullptr);
        FPreviousTitle = ApplicationTitle();
        ASSERT_TRUE(documents.isValid());
        env->setDocumentsFolder(documents.path() + QLatin1Char('/'));
        FPreviousOpener = SetShellOpener([this](const QString& target) {
            spawned << target;
            return true;
        });
    }
    void TearDown() override
    {
        window.reset();
        SetShellOpener(FPreviousOpener);
        SetRegistration(nullptr);
        SetApplicationTitle(FPreviousTitle);
    }

    // Makes the window with these parameters and runs its deferred start-up.
    TTestMainWindow& start(const QStringList& parameters = {})
    {
        env->setParameters(parameters);
        window = createForm<TTestMainWindow>();
        QCoreApplication::processEvents();
        return *window;
    }

    // The user folder: documents + Quorvel/Scribane/.
    QString userFolder() const { return documents.path() + QStringLiteral("/Quorvel/Scribane/"); }

    std::vector<QString> texts() const
    {
        std::vector<QString> result;
        for (const MessageRequest& request : const_cast<ScopedMessageScript&>(messages)->shown())
            result.push_back(request.text);
        return result;
    }

    ScopedEnvironment env;
    ScopedMessageScript messages;
    QTemporaryDir documents;
    std::unique_ptr<TTestMainWindow> window;
    QStringList spawned;

private:
    ShellOpener FPreviousOpener;
    QString FPreviousTitle;
};

} // namespace scribane::testing
