// First cut: replaced by the main-window base.
#include "shell/default_form.h"

#include "jobmodel/settings_base.h"
#include "persistence/object_creation.h"
#include "persistence/settings_class.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace scribane {

bool IsCommandLineSwitch(const QString& parameter)
{
    return parameter.startsWith(QLatin1Char('/')) || parameter.startsWith(QLatin1Char('-'));
}

QString NormalizedSwitch(const QString& parameter)
{
    return parameter;
}

TdefaultForm::TdefaultForm(QWidget* AOwner) : TBaseForm(AOwner)
{
    auto* layout = new QVBoxLayout(this);
    MainMenu1 = new QMenuBar(this);
    layout->setMenuBar(MainMenu1);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    sheetReplacements = new QWidget;
    sheetReplacements->setObjectName(QStringLiteral("sheetReplacements"));
    PageControl->addTab(sheetReplacements, QStringLiteral("&1. Actions"));
    StatusBar = new QStatusBar(this);
    layout->addWidget(StatusBar);
    applicationTerminator = [](int code) { QCoreApplication::exit(code); };
}

TdefaultForm::~TdefaultForm() = default;

QString TdefaultForm::GetLanguage() { return TBaseForm::GetLanguage(); }
void TdefaultForm::SetLanguage(const QString& Value) { TBaseForm::SetLanguage(Value); }
void TdefaultForm::afterCreate()
{
    suppressed = true;
    loadSettings();
    suppressed = false;
    processCommandLine();
    FTag = 0;
}
void TdefaultForm::Usermanual1Click(QObject*) {}
void TdefaultForm::openFile(const QString& filename)
{
    settings->loadFromFile(filename);
    setTitle();
    loadSettings();
}
void TdefaultForm::setTitle() {}
void TdefaultForm::SethasChanged(bool Value) { fhasChanged = Value; }
void TdefaultForm::loadSettings() { fhasChanged = false; }
void TdefaultForm::eachCommandLineParam(const QString&) {}
void TdefaultForm::processCommandLine() {}
void TdefaultForm::loadRegistry() {}
void TdefaultForm::saveRegistry() {}
void TdefaultForm::handleDroppedFiles(const QStringList&) {}
void TdefaultForm::copyInstallFiles(TCopyInstallFileMode) {}
void TdefaultForm::increaseThreadCount() { ++threadCount; }
void TdefaultForm::reduceThreadCount()
{
    if (threadCount <= 0)
        return;
    if (--threadCount == 0 && exitOnCompletion)
        terminateApplication();
}
bool TdefaultForm::FormCloseQuery() { return true; }
void TdefaultForm::FormClose() {}
void TdefaultForm::SaveFile(const QString&) {}
void TdefaultForm::changeOccured(QObject*) { SethasChanged(true); }
void TdefaultForm::spawnApp(const QString&, const QString&) {}
void TdefaultForm::onAboutButton(QObject*, int) {}
void TdefaultForm::Exit1Click() { close(); }
void TdefaultForm::Open1Click() {}
void TdefaultForm::Save1Click() {}
void TdefaultForm::Saveas1Click() {}
void TdefaultForm::Sendto1Click() {}
void TdefaultForm::Cut1Click() {}
void TdefaultForm::Copy1Click() {}
void TdefaultForm::Paste1Click() {}
void TdefaultForm::SelectAllClick() {}
void TdefaultForm::Changelanguage1Click() {}
void TdefaultForm::Setapplicaitonloglevel1Click() {}
void TdefaultForm::Checkwebforupdates1Click() {}
void TdefaultForm::About1Click() {}
void TdefaultForm::ShowTipoftheDay1Click() {}
void TdefaultForm::DisplayHint(const QString&) {}
void TdefaultForm::PageControlChange() {}
void TdefaultForm::FormResize() {}
void TdefaultForm::noteExitCode(int code) { FExitCode = std::max(FExitCode, code); }
void TdefaultForm::terminateApplication()
{
    if (applicationTerminator)
        applicationTerminator(FExitCode);
}
void TdefaultForm::lastJobFreed() {}
QString TdefaultForm::statusText() const { return StatusBar->currentMessage(); }
void TdefaultForm::setStatusText(const QString& text) { StatusBar->showMessage(text); }

void TdefaultForm::FormCreate()
{
    createRegistration();
    std::unique_ptr<QObject> object = CreateInstanceOfClass(GetSettingsClass());
    settings.reset(qobject_cast<TSettingsBase*>(object.release()));
    QTimer::singleShot(0, this, [this] { afterCreate(); });
}

void TdefaultForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    TBaseForm::closeEvent(event);
}
void TdefaultForm::resizeEvent(QResizeEvent* event) { TBaseForm::resizeEvent(event); }
bool TdefaultForm::event(QEvent* event) { return TBaseForm::event(event); }
void TdefaultForm::buildMenus() {}
void TdefaultForm::buildToolBar() {}

TdefaultForm* FirstDefaultForm() { return nullptr; }

} // namespace scribane
