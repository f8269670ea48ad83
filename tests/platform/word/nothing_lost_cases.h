#pragma once
// One table of small documents, each built to show one way a replacement
// could lose content or leave stale text behind. The table test opens each
// through the stand-in (as the engine does), runs the row's action, saves,
// then checks the saved package: the expected text in each story (also as
// LibreOffice's text export reads it), and every note, picture, field and
// control property of the original still there unless the row says the
// replacement itself removed it.
//
// Rows come from several files, one per area of the stand-in; the test joins
// them into one table.

#include "docx_fixture.h"

#include "platform/ole/ole_object.h"

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace scribane::word::test {

struct NothingLostCase {
    // A test name: letters, digits and "_" only.
    std::string name;
    DocxBuilder document{std::string()};
    // The edit, through the automation surface, on the open document. The
    // table test saves and closes the document afterwards.
    std::function<void(const ole::OleObject& document)> act;
    // Range.Text of stories after reopening the saved file (story type ->
    // text, with Word's "\r" marks).
    std::map<int, QString> expectedStories;
    // Text LibreOffice's plain-text export of the saved file must contain
    // ("" skips that check).
    QString expectedExport;
    // Kept markup: by default every element of keptElements() occurs in the
    // saved story parts as often as in the original. A row whose replacement
    // removes some on purpose says how many fewer (local name -> count).
    std::map<std::string, int> removedOnPurpose;
    // (part name, text) pairs the saved part must contain, and must not.
    std::vector<std::pair<std::string, std::string>> contains;
    std::vector<std::pair<std::string, std::string>> absent;
};

// The element local names whose count a replacement must keep: notes,
// pictures, fields, objects, content-control and smart-tag properties.
const std::vector<std::string>& keptElements();

// Find.Execute with Replace all on every story of the document (each story
// type and its NextStoryRange chain).
void replaceInEveryStory(const ole::OleObject& document, const QString& findText, const QString& replaceWith,
                         const std::vector<std::pair<QString, ole::OleVariant>>& options = {});

// The rows, one function per area.
std::vector<NothingLostCase> editingCases();   // nothing_lost_editing_cases.cpp
std::vector<NothingLostCase> searchingCases(); // nothing_lost_searching_cases.cpp
std::vector<NothingLostCase> packageCases();   // nothing_lost_package_cases.cpp
std::vector<NothingLostCase> storyCases();     // nothing_lost_story_cases.cpp
std::vector<NothingLostCase> propertiesCases(); // nothing_lost_properties_cases.cpp
std::vector<NothingLostCase> fieldsCases();    // nothing_lost_fields_cases.cpp
std::vector<NothingLostCase> hyperlinkCases(); // nothing_lost_hyperlinks_cases.cpp
std::vector<NothingLostCase> shapesCases();    // nothing_lost_shapes_cases.cpp

} // namespace scribane::word::test
