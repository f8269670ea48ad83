/*
 * Builds Word test documents from raw WordprocessingML. allStoriesDocument puts a word "alpha"
 * into each kind of story: the body, the headers of both sections, the footer, the notes, the
 * comment and the text boxes. This lets a search over every story be checked against known text.
 * formsProtectionWithLegacyHash writes a documentProtection element whose hash and salt are
 * computed here. Its other attributes must describe that same computation.
 */
#include "word_fixtures.h"

#include "platform/word/model/password_hash.h"

namespace scribane::word::test {

namespace {

// Builds a run holding an mc:AlternateContent whose Choice is a DrawingML text box and whose
// Fallback is a VML copy. The two take separate texts, so a test can tell which copy was read:
// "box one alpha" for the choice and "box one old" for the fallback.
std::string textBoxChoice(const std::string& text, const std::string& fallbackText)
{
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:docPr id=\"1\" name=\"Text Box 1\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:txbx>"
           "<w:txbxContent>" + para({text}) + "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>"
           "</mc:Choice><mc:Fallback><w:pict><v:shape id=\"Text Box 1\"><v:textbox><w:txbxContent>" + para({fallbackText}) +
           "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

} // namespace

DocxBuilder allStoriesDocument()
{
    // Three paragraphs. The first splits "alpha" over two runs ("al" and "pha beta") with proofErr
    // marks between them, and carries footnote 1, endnote 1 and comment 0 around "x". The second
    // ends the first section: default and first-page headers, a default footer, titlePg on. It
    // also holds the choice text box. The third holds a lone VML box.
    const std::string body =
        "<w:p w:rsidR=\"00AB12CD\"><w:r w:rsidRPr=\"00EF3456\"><w:t xml:space=\"preserve\">al</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
        "<w:r><w:t>pha beta</w:t></w:r><w:proofErr w:type=\"spellEnd\"/>"
        "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:endnoteReference w:id=\"1\"/></w:r>"
        "<w:commentRangeStart w:id=\"0\"/><w:r><w:t>x</w:t></w:r><w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"
        "</w:p>"
        "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/><w:headerReference w:type=\"first\" r:id=\"rIdH2\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rIdF1\"/><w:titlePg/></w:sectPr></w:pPr>" +
        textBoxChoice("box one alpha", "box one old") + "</w:p>"
        "<w:p><w:r><w:pict><v:shape id=\"Text Box 2\"><v:textbox><w:txbxContent>" + para({"box two alpha"}) +
        "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
    // The body's last sectPr closes the second section. It has only a default header and no footer
    // reference, and its titlePg is turned off with val 0.
    std::string document = "<w:document " + std::string(kWordNs) + "><w:body>" + body +
                           "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH3\"/><w:titlePg w:val=\"0\"/></w:sectPr></w:body></w:document>";
    DocxBuilder builder("");
    // Each relationship id here must match an r:id in the sectPr markup above. The separator notes
    // (ids -1 and 0) precede note 1, the only note the body refers to.
    builder.documentXml(document)
        .header("rIdH1", "header1.xml", para({"head one ", "alpha"}))
        .header("rIdH2", "header2.xml", para({"first head alpha"}))
        .header("rIdH3", "header3.xml", para({"head two alpha"}))
        .footer("rIdF1", "footer1.xml", para({"foot one alpha"}))
        .footnotes("<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                   "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>"
                   "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> fn alpha</w:t></w:r></w:p></w:footnote>")
        .endnotes("<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:endnote>"
                  "<w:endnote w:id=\"1\"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> en alpha</w:t></w:r></w:p></w:endnote>")
        .comments("<w:comment w:id=\"0\" w:author=\"A\"><w:p><w:r><w:annotationRef/></w:r><w:r><w:t>cm alpha</w:t></w:r></w:p></w:comment>");
    return builder;
}

std::string formsProtectionWithLegacyHash(const QString& password)
{
    // A fixed salt keeps the hash, and so the markup, the same on every run.
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // Hashes the legacy key derived from the password with SHA-512 over 1000 spins. The
    // cryptAlgorithmSid and cryptSpinCount written below must stay in step with these arguments,
    // or the stored hash will not be reproducible from the attributes.
    const QByteArray hash = spinHash(HashAlgorithm::Sha512, legacyPasswordKey(password), salt, 1000);
    // Hash and salt are stored as Base64 text in the attributes.
    return "<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\" w:cryptProviderType=\"rsaAES\" w:cryptAlgorithmClass=\"hash\" "
           "w:cryptAlgorithmType=\"typeAny\" w:cryptAlgorithmSid=\"14\" w:cryptSpinCount=\"1000\" w:hash=\"" +
           hash.toBase64().toStdString() + "\" w:salt=\"" + salt.toBase64().toStdString() + "\"/>";
}

} // namespace scribane::word::test
