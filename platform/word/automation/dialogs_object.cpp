/*
 * Holds one process-wide dialog factory behind a mutex and serves Dialogs.Item with it. The
 * templates dialog is made directly; any other number goes to a copy of the installed factory, and
 * a missing factory or a null result raises.
 */
#include "platform/word/automation/dialogs_object.h"

#include "platform/word/automation/template_dialog.h"
#include "platform/word/word_error.h"

#include <mutex>

namespace scribane::word {

using ole::OleVariant;

namespace {

std::mutex& factoryMutex()
{
    // A function-local static, made on first use.
    static std::mutex mutex;
    return mutex;
}

WordDialogFactory& installedFactory()
{
    static WordDialogFactory factory;
    return factory;
}

} // namespace

void setWordDialogFactory(WordDialogFactory factory)
{
    std::lock_guard lock(factoryMutex());
    // Replaced under the lock; an empty function leaves no factory installed.
    installedFactory() = std::move(factory);
}

DialogsObject::DialogsObject(std::shared_ptr<WordHost> host) : WordObject(std::move(host))
{
    addProperty(
        QStringLiteral("Item"),
        [this](const Arguments& args) {
            const int number = args.value(0).toInt();
            if (number == kTemplatesDialog) // no window: always there
                return makeObject<TemplateDialogObject>(hostPointer());
            // The factory is copied under the lock and called outside it, so making a dialog does
            // not hold the mutex and setWordDialogFactory may run meanwhile.
            WordDialogFactory factory;
            {
                std::lock_guard lock(factoryMutex());
                factory = installedFactory();
            }
            // An empty factory gives null, which raises like a number the factory does not make.
            std::shared_ptr<ole::Dispatch> dialog = factory ? factory(number, hostPointer()) : nullptr;
            if (!dialog)
                raiseWordError(QStringLiteral("The requested member of the collection does not exist."));
            return OleVariant(ole::OleObject(std::move(dialog)));
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

} // namespace scribane::word
