#pragma once
// WordprocessingML for the shape tests, in Word's habits: DrawingML shapes
// with VML fallbacks, groups, pictures linked to files, embedded and linked
// objects. Namespaces beyond those of kWordNs are declared on the elements
// that use them, so every fragment is well-formed wherever it is put.

#include "docx_fixture.h"

#include "platform/ole/ole_object.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace scribane::word::test {

// One run holding `content` (a w:drawing, w:pict, mc:AlternateContent...).
std::string shapeRun(const std::string& content);

// An anchored (or inline) w:drawing whose a:graphicData (of `uri`) holds `data`.
std::string drawing(const std::string& data, const char* uri, bool anchored = true, const std::string& name = "Shape 1");
// A wps:wsp text box holding `paragraphs`.
std::string wpsTextBox(const std::string& paragraphs, const std::string& name = "Text Box 1");
// A pic:pic of an embedded picture (r:embed) or a linked one (r:link).
std::string picture(const std::string& relationshipAttributes);
// A VML shape (absolutely positioned when `floating`) holding `inner`.
std::string vmlShape(const std::string& inner, bool floating = true, const std::string& id = "_x0000_s1025");
// An mc:AlternateContent pair read as one shape.
std::string alternate(const std::string& choice, const std::string& fallback, const char* requires_ = "wps");
// A floating text box pair: a DrawingML box and its VML copy.
std::string textBoxPair(const std::string& choiceParagraphs, const std::string& fallbackParagraphs, const std::string& name = "Text Box 1");
// A floating group of two text boxes, as a pair.
std::string groupOfTwoBoxes(const std::string& first, const std::string& second);
// A w:object with a VML preview and an o:OLEObject of `type` ("Embed" or "Link").
std::string oleObject(const char* type, const std::string& relationshipId, bool floating = false);

// The instruction text of every field in `xml`, joined.
std::string instructionText(const std::string& xml);

// Graphic data URIs.
extern const char* const kPictureUri;
extern const char* const kShapeUri;
extern const char* const kGroupUri;
extern const char* const kCanvasUri;
extern const char* const kChartUri;
extern const char* const kDiagramUri;

struct ExtraRelationship {
    std::string part; // "word/document.xml", "word/header1.xml"
    std::string id;
    std::string type; // the last segment of the type URI ("image", "oleObject")
    std::string target;
    bool external = true;
};
// The package of `builder` with more relationships added to the parts' .rels.
QByteArray withRelationships(const DocxBuilder& builder, const std::vector<ExtraRelationship>& relationships);

// Tests that open one document at a time through Word.Application.
class ShapeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the package as `name` in the test's folder and opens it.
    ole::OleObject open(const QByteArray& package, const QString& name = QStringLiteral("shapes.docx"));
    ole::OleObject open(const DocxBuilder& builder) { return open(builder.bytes()); }
    static ole::OleObject item(const ole::OleObject& collection, int index);
    static void saveAndClose(const ole::OleObject& document);
    // A part of the file last opened, as saved.
    std::string saved(const char* partName) const;

    QTemporaryDir dir;
    QString file;
    ole::OleObject word;
};

} // namespace scribane::word::test
