// Feeds arbitrary bytes to the XML document parser and the RTTI XML reader.

#include "fuzz_classes.h"

#include "persistence/rtti_xml_reader.h"
#include "persistence/rtti_xml_writer.h"
#include "persistence/xml_document.h"

using namespace scribane;

// Parses the bytes as an XML document, loads a new object from its root and saves it back to XML;
// a document without a root is skipped, and any Exception from parsing, loading or saving ends the
// run quietly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::registerFuzzClasses();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const XmlDocument doc = XmlDocument::parse(bytes);
        if (!doc.root())
            return 0;
        auto target = create<fuzz::TFuzzAll>();
        LoadFromXML(*target, doc.root());
        XmlDocument out;
        SaveToXML(*target, out.setRoot(QStringLiteral("settings")));
        out.toByteArray();
    } catch (const Exception&) {
    }
    return 0;
}
