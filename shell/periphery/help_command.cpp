/*
 * Maps a control's numeric Tag to a help action. The tag is read from a dynamic property.
 * handleHelpCommand then shows the compiled help, hands a file path or web address to the spawn
 * callback, or starts the support e-mail. The control's object name goes along as the tracking
 * source.
 */
#include "shell/periphery/help_command.h"

#include "foundation/context/registration.h"
#include "foundation/text/format.h"
#include "shell/periphery/program_files.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

namespace scribane {

int HelpTagOf(const QObject* control)
{
    // A null control and a control without the property both give 0, which handleHelpCommand
    // treats as the help contents.
    return control ? control->property("Tag").toInt() : 0;
}

void SetHelpTag(QObject* control, int tag)
{
    control->setProperty("Tag", tag);
}

void handleHelpCommand(QObject* Sender, const TSpawnCallback& spawn, const TGetSupportInfo& getSupportInfo)
{
    const int tag = HelpTagOf(Sender);
    // The page operations pass the control's name on as the tracking source.
    const QString name = Sender ? Sender->objectName() : QString();
    TRegistration& context = GetRegistration();
    // With no spawn callback, targets are dropped without a word.
    const auto open = [&spawn](const QString& target) {
        if (spawn)
            spawn(QString(), target);
    };
    switch (tag) {
    case 0:
    case 9:
        // The help file keeps its compiled-help name: its pages are the HTML
        // help of the installation.
        if (context.helpFile.toUpper().contains(QStringLiteral(".CHM"))) {
            QWidget* window = QApplication::activeWindow();
            if (tag == 0)
                context.ShowHelpContents(window);
            else
                context.ShowHelpIndex(window);
        } else {
            // Otherwise the help file's name is joined straight onto the application folder and
            // opened as a path.
            open(TRegistration::GetApplicationFolder() + context.helpFile);
        }
        return;
    case 1:
        open(ProgramFolderFile(QStringLiteral("WhatsNew.Txt")));
        return;
    case 4:
        open(ProgramFolderFile(QStringLiteral("Products.Txt")));
        return;
    case 6:
        open(context.productHomePage(name));
        return;
    case 7:
        open(context.QuorvelHomePage(name));
        return;
    case 8:
        open(context.supportPage(name));
        return;
    case 10:
        open(context.eGroupsSubscribeURL());
        return;
    case 11:
        if (getSupportInfo)
            sendSupportEmail(TRegistration::supportEmail(), context.programName, context.version, true, getSupportInfo);
        return;
    case 12:
        open(context.chatSupportPage(name));
        return;
    case 13:
        open(context.languagePage(name));
        return;
    case 14:
        open(context.tellAFriend());
        return;
    default:
        // Tags 2, 3, 5 and anything above 14 end here, for example "for tag 5 of helpLabel:
        // QLabel".
        throw Exception(Format(QStringLiteral("for tag %d of %s: %s"),
                               {tag, name, Sender ? QString::fromLatin1(Sender->metaObject()->className()) : QString()}));
    }
}

} // namespace scribane
