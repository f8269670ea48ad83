#include "platform/word/word_registration.h"

#include "platform/ole/progid.h"
#include "platform/word/automation/application_object.h"
#include "platform/word/package/memory_reuse.h"

namespace scribane::word {

namespace {

// "Word.Application.12" gives "12.0"; the unversioned ProgID "16.0".
QString versionOf(const QString& progId)
{
    const QString prefix = QStringLiteral("Word.Application.");
    // The prefix match ignores case, and the suffix must be a whole number from 8 to 16, so
    // "Word.Application.17" and "Word.Application.x" both give "16.0".
    if (progId.startsWith(prefix, Qt::CaseInsensitive)) {
        bool ok = false;
        const int major = progId.mid(prefix.size()).toInt(&ok);
        if (ok && major >= 8 && major <= 16)
            return QString::number(major) + QStringLiteral(".0");
    }
    return QStringLiteral("16.0");
}

// The Application with a view on its active document.
class ServedApplication : public ApplicationObject {
public:
    using ApplicationObject::ApplicationObject;

    QString activeDocumentPath() const
    {
        // The host's mutex is held while the active document is fetched and read; a missing or
        // closed document gives an empty string.
        std::lock_guard lock(host().mutex);
        const std::shared_ptr<DocumentState> document = host().activeDocument();
        return document && !document->isClosed() ? document->model().fullName() : QString();
    }
};

} // namespace

void registerWordStandIn()
{
    keepMemoryForNextDocuments();
    // Each creation builds a new ApplicationObject; the factory keeps no state between calls.
    const ole::OleFactory factory = [](const QString& progId) -> std::shared_ptr<ole::Dispatch> {
        return std::make_shared<ApplicationObject>(versionOf(progId));
    };
    ole::registerProgId(QStringLiteral("Word.Application"), factory);
    // Both the unversioned name and the wildcard entry lead to the same factory, which reads the
    // version from the ProgID it is given.
    ole::registerProgId(QStringLiteral("Word.Application.*"), factory);
}

} // namespace scribane::word

namespace scribane::word {

ServedWordApplication newServedWordApplication(const QString& progId)
{
    keepMemoryForNextDocuments();
    auto application = std::make_shared<ServedApplication>(versionOf(progId));
    // The callback holds only a weak pointer, so it does not keep the application alive, and once
    // the application is gone it returns an empty string.
    std::weak_ptr<ServedApplication> weak = application;
    return {application, [weak] {
                const std::shared_ptr<ServedApplication> alive = weak.lock();
                return alive ? alive->activeDocumentPath() : QString();
            }};
}

} // namespace scribane::word
