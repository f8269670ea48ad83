/*
 * Maps between a document's attached-template relationship and a file path. fullName and attach
 * each look up the settings part related to the main part and read the relationship id that the
 * settings name. A relationship counts only if it has the attachedTemplate type. The free helpers
 * convert between stored targets (file URIs or plain text) and paths, so a target written by
 * attach reads back unchanged through fullName.
 */
#include "platform/word/model/attached_template.h"

#include "platform/word/model/document_model.h"
#include "platform/word/model/property_parts.h"
#include "platform/word/word_error.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace scribane::word {

namespace {

bool isAbsolutePath(const QString& path)
{
    // Matches a drive prefix such as "C:\" or "C:/".
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    // A leading "\" also covers UNC paths like "\\server\share".
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || drive.match(path).hasMatch();
}

bool startsWithFileScheme(const QString& target)
{
    return target.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// The strict type is chosen when the settings part uses strict names, so the new relationship
// matches its part.
QString attachedTemplateType(bool strict)
{
    return strict ? QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/attachedTemplate")
                  : QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate");
}

qsizetype lastSeparator(const QString& path)
{
    // Takes whichever separator comes last, or -1 when the path has neither.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

QString templatePathFromTarget(const QString& target)
{
    QString path = target;
    if (startsWithFileScheme(path)) {
        path = path.mid(5);
        if (path.startsWith(QLatin1String("///"))) {
            // file:///C:\..., file:///\\server\..., file:///home/...
            path = path.mid(2);
            static const QRegularExpression windowsStart(QStringLiteral("^/([A-Za-z]:|\\\\)"));
            if (windowsStart.match(path).hasMatch())
                path = path.mid(1);
        }
    }
    // Decoding applies to plain targets too, so "%20" in a non-URI target also becomes a blank.
    return QUrl::fromPercentEncoding(path.toUtf8());
}

QString templateTargetFromPath(const QString& path, bool asFileUri)
{
    QString encoded = path;
    // "%" is escaped before blanks so the "%20" added next is not escaped again.
    encoded.replace(QLatin1Char('%'), QLatin1String("%25"));
    encoded.replace(QLatin1Char(' '), QLatin1String("%20"));
    // Relative names stay plain even when a URI is asked for, so they read back as given.
    if (!asFileUri || !isAbsolutePath(path))
        return encoded;
    if (encoded.startsWith(QLatin1String("//")))
        return QStringLiteral("file:") + encoded;
    if (encoded.startsWith(QLatin1Char('/')))
        return QStringLiteral("file://") + encoded;
    return QStringLiteral("file:///") + encoded;
}

QString defaultNormalTemplatePath()
{
    // Built from the per-user generic data location; the file's existence is not checked.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quorvel/Scribane/Templates/Normal.dotm");
}

QString templateFileName(const QString& path)
{
    // With no separator, -1 + 1 = 0, so the whole path is the file name.
    return path.mid(lastSeparator(path) + 1);
}

QString templateFolder(const QString& path)
{
    const qsizetype separator = lastSeparator(path);
    // "C:\T\a.dotx" gives "C:\T"; a bare "a.dotx" gives "".
    return separator < 0 ? QString() : path.left(separator);
}

QString AttachedTemplate::fullName()
{
    Package& package = FModel.package();
    const QString settings = package.relatedPartOfType(package.mainPartName(), QStringLiteral("settings"));
    if (settings.isEmpty())
        return QString();
    const QString id = FModel.settings().attachedTemplateId();
    const Relationship* link = id.isEmpty() ? nullptr : package.relationships(settings).byId(id);
    // "" results when there is no settings part or id, when the id matches no relationship, or
    // when the relationship has another type.
    return link && link->hasType(QStringLiteral("attachedTemplate")) ? templatePathFromTarget(link->target) : QString();
}

bool AttachedTemplate::attach(const QString& path)
{
    Package& package = FModel.package();
    const QString settingsName = package.relatedPartOfType(package.mainPartName(), QStringLiteral("settings"));
    // Without a settings part, detaching is a no-op returning false, while attaching raises a
    // document error.
    if (settingsName.isEmpty()) {
        if (path.isEmpty())
            return false;
        raiseDocumentError(FModel.displayName(), QStringLiteral(" has no settings part to hold its attached template."));
    }
    DocumentSettings settings = FModel.settings();
    const QString id = settings.attachedTemplateId();
    const Relationship* found = id.isEmpty() ? nullptr : package.relationships(settingsName).byId(id);
    // An id naming a relationship of another type counts as no link, so attaching adds a new
    // relationship and repoints the id.
    const Relationship* link = found && found->hasType(QStringLiteral("attachedTemplate")) ? found : nullptr;
    bool changed = false;
    if (path.isEmpty()) {
        // The Normal template is attached by naming none.
        const bool linked = link != nullptr;
        if (linked)
            removeRelationship(package, settingsName, id);
        // Reports a change if either the settings held an id or a link was removed.
        changed = settings.setAttachedTemplateId(QString()) || linked;
    } else if (link) {
        // Keeps the stored target's style, so a file-URI target stays a file URI and a plain one
        // stays plain.
        const QString target = templateTargetFromPath(path, startsWithFileScheme(link->target));
        // Compared before writing, so re-attaching the same path reports no change.
        changed = link->target != target;
        setRelationshipTarget(package, settingsName, id, target);
    } else {
        const bool strict = package.part(settingsName)->names().isStrict();
        // A new link is written as a file URI when the path is absolute, otherwise as plain text.
        const QString newId = addRelationship(package, settingsName, attachedTemplateType(strict), templateTargetFromPath(path, true), true);
        settings.setAttachedTemplateId(newId);
        changed = true;
    }
    // The model is told of a change only when something really changed.
    if (changed)
        FModel.noteChange();
    return changed;
}

} // namespace scribane::word
