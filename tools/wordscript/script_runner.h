#pragma once
// Runs scripts of late-bound calls, one a line, the way the engine talks to
// Word:
//   doc = Documents.Open("x.docx")
//   find = doc.StoryRanges.Item(1).Find
//   find.Execute(FindText:="a", ReplaceWith:="b", Replace:=2)
//   doc.Saved = True
// A name that is not a variable is a member of the Application. A line that
// is an expression prints its value; errors print and the script goes on.

#include "platform/ole/ole_object.h"

#include <QHash>
#include <QString>
#include <QTextStream>

namespace scribane::tools {

class ScriptRunner {
public:
    ScriptRunner(ole::OleObject application, QTextStream& out);
    // Runs one line; returns false when it raised.
    bool runLine(const QString& line, int number);
    // Runs every line; returns how many raised.
    int runScript(const QString& text);

private:
    ole::OleObject FApplication;
    QTextStream& FOut;
    QHash<QString, ole::OleVariant> FVariables; // names in lower case
};

} // namespace scribane::tools
