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

// The hint row for ".HTML", ".HTM" and ".TXT" documents, once per job.
class THtmlHint {
public:
    void checkHtmlExtension(IJobThreadHost& host, const QString& fileName);
    bool given() const { return FGiven; }

private:
    bool FGiven = false;
};

// Saves `document` as `fileName` + ".new" with the recommendation `value`,
// closes it and puts the new file in the document's place. The document is
// closed afterwards whatever happened; true when the change was made (the
// caller counts it as one change and reopens the document).
bool changeReadOnlyRecommended(IJobThreadHost& host, const ole::OleObject& document, const QString& fileName,
                               bool value);

} // namespace scribane
