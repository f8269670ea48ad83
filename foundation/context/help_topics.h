#pragma once
// The help contexts of the program and the page of the installation's
// "Help" folder that each one opens. A window, a page or a question names
// its topic by number (its "HelpContext"); the number stays the same when a
// page is renamed.

#include <QString>

#include <span>

namespace scribane {

struct THelpTopic {
    int context;
    const char* page;
};

// Every help context the program uses, in number order.
std::span<const THelpTopic> HelpTopics();
// The page file name (without folder) of `context`; empty when the program
// knows no such context.
QString HelpTopicPage(int context);

// The table of contents and the keyword index of the help pages.
inline constexpr const char* HelpContentsPage = "index.html";
inline constexpr const char* HelpIndexPage = "keywords.html";

} // namespace scribane
