#pragma once
// The template a document is attached to: w:attachedTemplate in the
// settings names an external relationship of the settings part, whose
// target is the template's path, stored as a file URI
// ("file:///C:\Templates\Letter%20Head.dotx") or as plain text. A document
// that names none is attached to the Normal template.

#include <QString>

namespace scribane::word {

class DocumentModel;

class AttachedTemplate {
public:
    explicit AttachedTemplate(DocumentModel& model) : FModel(model) {}

    // The template's path as the document names it; "" when it names none.
    QString fullName();
    // Attaches the template `path` (a path or a name), written in the style
    // of the stored target (a file URI or plain text; a new link to an
    // absolute path is a file URI), adding the settings element and the
    // relationship when missing; it reads back exactly. "" attaches the
    // Normal template: the link goes. Returns whether the document changed.
    bool attach(const QString& path);

private:
    DocumentModel& FModel;
};

// The path a relationship target names: a file URI's path (the leading "/"
// before a drive letter or a "\\" dropped), percent-decoded.
QString templatePathFromTarget(const QString& target);
// The target that reads back as `path`: a file URI when `asFileUri` and the
// path is absolute, else the path; "%" and blanks percent-encoded.
QString templateTargetFromPath(const QString& path, bool asFileUri);

// Where the Normal template lives unless the host says otherwise: under the
// per-user data folder, "<XDG data>/Quorvel/Scribane/Templates/Normal.dotm".
QString defaultNormalTemplatePath();

// The file name of a template path ("Letter.dotx"), and its folder without
// the last separator; "\" and "/" both separate.
QString templateFileName(const QString& path);
QString templateFolder(const QString& path);

} // namespace scribane::word
