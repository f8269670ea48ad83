#!/usr/bin/env python3
"""Writes the bundled sample documents into share/scribane/.

The documents are small WordprocessingML packages written here from scratch:
a few paragraphs each, one with a header and a footer. The zip entries carry
a fixed time, so running the script again gives the same bytes.

    scripts/make_samples.py [share/scribane]
"""
import os
import sys
import zipfile
from xml.sax.saxutils import escape

W_NS = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' \
       'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
WML = "application/vnd.openxmlformats-officedocument.wordprocessingml."
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
FIXED_TIME = (2026, 1, 1, 12, 0, 0)


def paragraphs(texts):
    return "".join(
        '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % escape(t) for t in texts)


def docx(path, body, header=None, footer=None):
    parts = {}
    types = ['<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>',
             '<Default Extension="xml" ContentType="application/xml"/>',
             '<Override PartName="/word/document.xml" ContentType="%sdocument.main+xml"/>' % WML]
    rels = []
    sect = ""
    if header is not None:
        parts["word/header1.xml"] = DECL + "<w:hdr %s>%s</w:hdr>" % (W_NS, paragraphs(header))
        types.append('<Override PartName="/word/header1.xml" ContentType="%sheader+xml"/>' % WML)
        rels.append('<Relationship Id="rIdH1" Type="%sheader" Target="header1.xml"/>' % REL_NS)
        sect += '<w:headerReference w:type="default" r:id="rIdH1"/>'
    if footer is not None:
        parts["word/footer1.xml"] = DECL + "<w:ftr %s>%s</w:ftr>" % (W_NS, paragraphs(footer))
        types.append('<Override PartName="/word/footer1.xml" ContentType="%sfooter+xml"/>' % WML)
        rels.append('<Relationship Id="rIdF1" Type="%sfooter" Target="footer1.xml"/>' % REL_NS)
        sect += '<w:footerReference w:type="default" r:id="rIdF1"/>'
    parts["[Content_Types].xml"] = DECL + \
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">%s</Types>' % "".join(types)
    parts["_rels/.rels"] = DECL + \
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' \
        '<Relationship Id="rId1" Type="%sofficeDocument" Target="word/document.xml"/></Relationships>' % REL_NS
    parts["word/_rels/document.xml.rels"] = DECL + \
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % \
        "".join(rels)
    parts["word/document.xml"] = DECL + '<w:document %s><w:body>%s<w:sectPr>%s' \
        '<w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>' % (W_NS, paragraphs(body), sect)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    order = ["[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
             "word/header1.xml", "word/footer1.xml"]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name in order:
            if name in parts:
                info = zipfile.ZipInfo(name, FIXED_TIME)
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, parts[name])


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "share", "scribane")
    docx(os.path.join(root, "Samples", "Garden club newsletter.docx"),
         ["Garden Club Newsletter",
          "Our favourite season is here: the borders are full of colour again.",
          "Members are asked to organise the plant stall for the spring fair.",
          "Please bring a labelled pot of your favourite seedlings."],
         header=["Garden Club - colour in every corner"],
         footer=["Newsletter of the Garden Club, page footer"])
    docx(os.path.join(root, "Samples", "Meeting notes.docx"),
         ["Meeting notes",
          "The committee will organise the autumn exhibition.",
          "The colour of the new banners was agreed: deep green.",
          "Next meeting: the first Tuesday of the month."])
    docx(os.path.join(root, "Samples", "Recipe card.docx"),
         ["Recipe card: vegetable soup",
          "Chop the vegetables and let them soften in a little butter.",
          "Add stock, simmer for twenty minutes and season to taste.",
          "A favourite for cold evenings."])
    docx(os.path.join(root, "Test files", "Short letter.docx"),
         ["Dear neighbour,",
          "Thank you for helping to organise the street party.",
          "Kind regards"])
    docx(os.path.join(root, "Test files", "Price list.docx"),
         ["Price list",
          "Seed packets, mixed colour: 2.50",
          "Garden gloves: 6.00"])


if __name__ == "__main__":
    main()
