/*
 * Exposes the subdocuments of the main part's body as a read-only collection. targets() walks the
 * body's elements depth-first in document order and takes each w:subDoc's relationship target,
 * without descending into it. Item builds a SubdocumentObject from the chosen target and the
 * folder of the document's full name. That object resolves the target to a path once and answers
 * HasFile, Name and Path from it.
 */
#include "platform/word/automation/subdocuments_object.h"

#include "platform/word/word_error.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace scribane::word {

using ole::OleVariant;

namespace {

// The file a target names: "file:" URLs as paths, percent-encoding decoded,
// "\" read as "/", a relative target from `folder`.
QString targetPath(const QString& target, const QString& folder)
{
    QString path = target;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        path.remove(0, 5);
        while (path.startsWith(QLatin1String("//")))
            path.remove(0, 1);
    }
    // Decoding follows the prefix removal, so "a%20b.docx" reads "a b.docx".
    path = QUrl::fromPercentEncoding(path.toUtf8());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "file:///C:/x" names the drive's path, not "/C:/x".
    if (path.size() > 2 && path[0] == u'/' && path[2] == u':' && path[1].isLetter())
        path.remove(0, 1);
    // A leading "/" or a ":" in second place counts as absolute. Anything else, such as
    // "sub/x.docx", is joined to the folder and cleaned, so "../x.docx" climbs out of that folder.
    const bool absolute = path.startsWith(QLatin1Char('/')) || (path.size() > 1 && path[1] == u':');
    // With no folder, a relative target is returned as it stands.
    if (!absolute && !folder.isEmpty())
        path = QDir::cleanPath(folder + QLatin1Char('/') + path);
    return path;
}

} // namespace

SubdocumentsObject::SubdocumentsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host)), FDocument(std::move(document))
{
    addProperty(QStringLiteral("Count"), [this](const Arguments&) { return OleVariant(std::int32_t(targets().size())); });
    addProperty(
        QStringLiteral("Item"),
        [this](const Arguments& args) {
            const QStringList found = targets();
            const int index = args.value(0).toInt();
            if (index < 1 || index > found.size())
                raiseDocumentError(FDocument->model().displayName(), QStringLiteral(": the requested member of the collection does not exist."));
            const QString fullName = FDocument->model().fullName();
            // A document without a full name gives no folder, so relative targets stay relative.
            const QString folder = fullName.isEmpty() ? QString() : QFileInfo(fullName).absolutePath();
            return makeObject<SubdocumentObject>(hostPointer(), found[index - 1], folder);
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

QStringList SubdocumentsObject::targets() const
{
    Package& package = FDocument->model().package();
    XmlPart* main = package.part(package.mainPartName());
    QStringList found;
    if (!main)
        return found;
    const XmlNames& names = main->names();
    const std::string idName = names.name(Ns::R, "id");
    const Relationships& relationships = package.relationships(package.mainPartName());
    std::vector<pugi::xml_node> pending{names.child(main->root(), "body")};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        if (names.is(node, "subDoc")) {
            // An id with no matching relationship still takes a place, as an empty target, so the
            // indexes keep document order.
            const Relationship* relationship = relationships.byId(QString::fromUtf8(node.attribute(idName.c_str()).value()));
            found.append(relationship ? relationship->target : QString());
            continue;
        }
        // Children in reverse, so they come off the stack in document order.
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            if (child.type() == pugi::node_element)
                pending.push_back(child);
    }
    return found;
}

SubdocumentObject::SubdocumentObject(std::shared_ptr<WordHost> host, const QString& target, const QString& documentFolder)
    : WordObject(std::move(host))
{
    // An empty target gets no path, so Name and Path read empty and HasFile is false.
    const QString path = target.isEmpty() ? QString() : targetPath(target, documentFolder);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    addProperty(QStringLiteral("HasFile"), [target](const Arguments&) { return OleVariant(!target.isEmpty()); });
    // Without a slash, the whole path is the name and Path is empty.
    addProperty(QStringLiteral("Name"), [path, slash](const Arguments&) { return OleVariant(path.mid(slash + 1)); });
    addProperty(QStringLiteral("Path"), [path, slash](const Arguments&) { return OleVariant(slash < 0 ? QString() : path.left(slash)); });
}

} // namespace scribane::word
