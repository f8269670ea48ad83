#pragma once
// Three checks of the job thread around the document loop: Word's version at
// the start of a job, the once-per-job hint for web pages and text files, and
// changing a document's read-only recommendation (which Word stores only when
// the document is saved under a new name).

#include "platform/ole/ole_object.h"

#include <QString>

namespace scribane {

class IJobThreadHost;

// Reads Word's version (7 when it cannot be read), shows the caption and, for
// Word 97, the error row. The version as a number.
double checkWordVersion(IJobThreadHost& host, const ole::OleObject& application);
// The caption for a version number.
QString wordVersionCaption(double version);

// The hint row for ".HTML", ".HTM" and ".TXT" documents, once per job.
class THtmlHint {
public:
    void checkHtmlExtension(IJobThreadHost& host, const QString& fileName);
    bool given() const { return FGiven; }

    // The address the hint row names.
    static QString suggestionAddress();

private:
    bool FGiven = false;
};

// Saves `document` under a new name beside `fileName` with the
// recommendation `value`, closes it and renames the new file over the
// document's file in one step. The new name is `fileName` + ".new", or
// `fileName` + ".new2" ... ".new99" when that exists already: an existing
// file is never overwritten. The new file gets the document's mode bits.
// The document is closed afterwards whatever happened; true when the new
// file took the document's place (the caller counts it as one change and
// reopens the document). Failures add a row and leave the document's file
// as it was. When `fileName` is a symbolic link, the file it names is
// replaced and the link stays.
bool changeReadOnlyRecommended(IJobThreadHost& host, const ole::OleObject& document, const QString& fileName,
                               bool value);

} // namespace scribane
