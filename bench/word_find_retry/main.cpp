// bench_word_find_retry [cells|paragraphs|paragraph [find text]]
//
// Replace-all over stories built in memory, timed at two sizes so the growth
// shows (twice the hits should take about twice the time):
//   cells:      a table of n cells of 60 characters; "?@" (any text) runs to
//               the story's end, is refused at each cell end and retried
//               shorter, once per cell; against "[!^13]@", taken at once;
//   paragraphs: n paragraphs; "?@" reaches the last mark and is retried
//               shorter once, then "[a-z]@" with a hit in every paragraph;
//   paragraph:  one paragraph of n hits of "cat" (plain), with the match
//               refused at "concat" (whole word) between them.

#include "platform/word/find/find_execute.h"
#include "platform/word/story/story_text.h"

#include <QElapsedTimer>

#include <pugixml.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace scribane::word;

struct Story {
    pugi::xml_document document;
    std::unique_ptr<StoryText> text;
};

std::unique_ptr<Story> story(const std::string& body)
{
    auto out = std::make_unique<Story>();
    std::string xml = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body
                      + "</w:body></w:document>";
    out->document.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
    pugi::xml_node body_ = out->document.document_element().first_child();
    out->text = std::make_unique<StoryText>(std::vector<pugi::xml_node>{body_}, XmlNames::fromDocument(out->document));
    return out;
}

std::string cells(int n)
{
    std::string cell = "<w:tc><w:p><w:r><w:t>" + std::string(60, 'a') + "</w:t></w:r></w:p></w:tc>";
    std::string body = "<w:tbl>";
    for (int row = 0; row < n / 10; ++row) {
        body += "<w:tr>";
        for (int k = 0; k < 10; ++k)
            body += cell;
        body += "</w:tr>";
    }
    return body + "</w:tbl><w:p/>";
}

std::string paragraphs(int n)
{
    std::string body;
    for (int k = 0; k < n; ++k)
        body += "<w:p><w:r><w:t xml:space=\"preserve\">paragraph with some words in it</w:t></w:r></w:p>";
    return body;
}

std::string oneParagraph(int n)
{
    std::string text;
    for (int k = 0; k < n; ++k)
        text += "cat concat ";
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// Milliseconds for one replace-all; prints the count of replacements.
double replaceAll(const std::string& body, const char* find, bool wildcards, bool wholeWord, int& count)
{
    std::unique_ptr<Story> s = story(body);
    FindRequest request;
    request.findText = QString::fromUtf8(find);
    request.replaceWith = QStringLiteral("x");
    request.matchWildcards = wildcards;
    request.matchWholeWord = wholeWord;
    request.replace = 2;
    FindEnvironment environment;
    environment.documentPath = QStringLiteral("bench.docx");
    auto range = s->text->track(0, s->text->length());
    QElapsedTimer timer;
    timer.start();
    count = executeFind(*s->text, *range, request, environment).replacements;
    return timer.nsecsElapsed() / 1e6;
}

const char* Only = nullptr;     // run only the stories of this label
const char* OnlyFind = nullptr; // and of them only this find text

void run(const char* label, std::string (*build)(int), int n, const char* find, bool wildcards, bool wholeWord = false)
{
    if ((Only && std::string(Only) != label) || (OnlyFind && std::string(OnlyFind) != find))
        return;
    for (int size : {n, 2 * n}) {
        int count = 0;
        double ms = replaceAll(build(size), find, wildcards, wholeWord, count);
        std::printf("%-11s %-10s n=%-7d %7d replacements %10.1f ms\n", label, find, size, count, ms);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        Only = argv[1];
    if (argc > 2)
        OnlyFind = argv[2];
    run("cells", cells, 5000, "?@", true);
    run("cells", cells, 5000, "[!^13]@", true);
    run("paragraphs", paragraphs, 10000, "?@", true);
    run("paragraphs", paragraphs, 10000, "[a-z]@", true);
    run("paragraph", oneParagraph, 10000, "cat", false, true);
    return 0;
}
