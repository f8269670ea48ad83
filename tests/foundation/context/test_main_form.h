#pragma once
// A small main window that plays the shell's part for the base form: it
// keeps the language in its per-user data (here a field), registers an
// earlier component name, loads its placement in its creation handler and
// then lets the base form manage the language; its link handler opens the
// languages page for the tag 13.

#include "foundation/context/base_form.h"
#include "foundation/context/form_info.h"
#include "foundation/context/registration.h"
#include "foundation/files/shell_open.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace scribane::testing {

class TTestMainForm : public TBaseForm {
    Q_OBJECT

public:
    explicit TTestMainForm(const QString& storedLanguage = {}) : StoredLanguage(storedLanguage)
    {
        setObjectName("TestMainForm");
        setWindowTitle("Test main window");
        lblWelcome = new QLabel("Welcome", this);
        lblWelcome->setObjectName("lblWelcome");
        btnStart = new QPushButton("Start", this);
        btnStart->setObjectName("btnStart");
        btnStart->move(0, 30);
        FormInfo1 = new TFormInfo(this);
        FormInfo1->AutoLoad = false;
    }
    ~TTestMainForm() override
    {
        if (ApplicationMainForm() == this)
            SetApplicationMainForm(nullptr);
    }

    QString GetLanguage() override
    {
        QString language = TBaseForm::GetLanguage();
        if (language.isEmpty())
            language = StoredLanguage;
        if (!language.isEmpty())
            StoredLanguage = language;
        return language;
    }
    void SetLanguage(const QString& Value) override
    {
        TBaseForm::SetLanguage(Value);
        StoredLanguage = TBaseForm::GetLanguage();
    }
    void AfterLanguageLoaded() override
    {
        TBaseForm::AfterLanguageLoaded();
        ++LanguageLoadedCalls;
    }

    void Usermanual1Click(QObject* Sender)
    {
        if (Sender && Sender->property("Tag").toInt() == 13)
            ShellOpen(GetRegistration().languagePage("langform"));
    }

    // The per-user data's language.
    QString StoredLanguage;
    int LanguageLoadedCalls = 0;
    QLabel* lblWelcome = nullptr;
    QPushButton* btnStart = nullptr;
    TFormInfo* FormInfo1 = nullptr;

protected:
    void FormCreate() override
    {
        SetApplicationMainForm(this);
        SetPreviousName("lblWelcome", "Label1");
        LoadFormInfo(FormInfo1);
        FManageLanguage = true;
    }
};

// A window that is not the main window.
class TTestChildForm : public TBaseForm {
    Q_OBJECT

public:
    explicit TTestChildForm(QWidget* owner, bool loadCombos = false) : TBaseForm(owner)
    {
        setObjectName("TestChildForm");
        lblChild = new QLabel("Child", this);
        lblChild->setObjectName("lblChild");
        cbChoice = new QComboBox(this);
        cbChoice->setObjectName("cbChoice");
        cbChoice->addItems({"One", "Two"});
        FLoadCombos = loadCombos;
    }
    QLabel* lblChild;
    QComboBox* cbChoice;
};

} // namespace scribane::testing
