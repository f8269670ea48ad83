#pragma once
// Generated documents for the header and footer tests: one to four
// sections, each with the headers and footers it has of its own.

#include "docx_fixture.h"
#include "word_fixtures.h"

#include <QList>

#include <array>
#include <optional>
#include <random>
#include <string>

namespace scribane::testing {

// A generated document: its sections, each with the headers and footers
// (default, first page, even pages) it has of its own; a story holds the
// word "alpha" or not.
struct Section {
    // Per header, then footer kind: nothing (linked to the section before,
    // or in the first section empty), or whether its text holds "alpha".
    std::array<std::optional<bool>, 3> headers;
    std::array<std::optional<bool>, 3> footers;
    bool titlePage = false;
};

struct Document {
    QList<Section> sections;
    bool evenAndOdd = false;
};

inline Document generatedDocument(std::mt19937& random)
{
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    Document document;
    document.evenAndOdd = chance(50);
    const int sections = 1 + int(random() % 4);
    for (int s = 0; s < sections; ++s) {
        Section section;
        section.titlePage = chance(40);
        for (auto* kinds : {&section.headers, &section.footers})
            for (std::optional<bool>& part : *kinds)
                if (chance(55))
                    part = chance(30);
        document.sections.append(section);
    }
    return document;
}

inline word::test::DocxBuilder docxOf(const Document& document)
{
    static const char* const types[] = {"default", "first", "even"};
    using namespace word::test;
    DocxBuilder builder("");
    std::string body;
    for (qsizetype s = 0; s < document.sections.size(); ++s) {
        const Section& section = document.sections[s];
        std::string references;
        for (int header = 1; header >= 0; --header) {
            const auto& kinds = header ? section.headers : section.footers;
            const std::string kind = header ? "header" : "footer";
            for (int k = 0; k < 3; ++k) {
                if (!kinds[k])
                    continue;
                const std::string id = "rId" + kind + std::to_string(s) + "x" + std::to_string(k);
                const std::string text = kind + " " + std::to_string(s) + " " + types[k] + (*kinds[k] ? " alpha" : " beta");
                if (header)
                    builder.header(id, id + ".xml", para({text}));
                else
                    builder.footer(id, id + ".xml", para({text}));
                references += "<w:" + kind + "Reference w:type=\"" + types[k] + "\" r:id=\"" + id + "\"/>";
            }
        }
        const std::string sectPr =
            "<w:sectPr>" + references + (section.titlePage ? "<w:titlePg/>" : "") + "</w:sectPr>";
        const std::string text = para({"body " + std::to_string(s)});
        if (s + 1 < document.sections.size())
            body += "<w:p><w:pPr>" + sectPr + "</w:pPr><w:r><w:t>body " + std::to_string(s) + "</w:t></w:r></w:p>";
        else
            body += text + sectPr;
    }
    builder.documentXml("<w:document " + std::string(kWordNs) + "><w:body>" + body + "</w:body></w:document>");
    if (document.evenAndOdd)
        builder.settingsXml("<w:evenAndOddHeaders/>");
    return builder;
}

} // namespace scribane::testing
