#include "foundation/context/help_topics.h"

#include <array>

namespace scribane {

namespace {

constexpr std::array<THelpTopic, 17> Topics{{
    {210, "search-lines.html"},        // the Actions page
    {220, "settings-files.html"},      // "The Open command is ONLY to open ... settings files"
    {250, "options.html"},             // the Options page
    {260, "files-to-process.html"},    // the Files page of the Office window
    {270, "search-lines.html"},        // blanks at the start or end of a find text
    {280, "sharepoint.html"},          // SharePoint start folders and links
    {290, "list-file-format.html"},    // "Show simple import format"
    {300, "glyphmatch.html"},          // Glyphmatch wildcards
    {310, "perl-regex.html"},          // Perl regex wildcards
    {320, "word-wildcards.html"},      // Word native wildcards
    {330, "files-to-process.html"},    // the product's Files page
    {340, "go.html"},                  // the Go! page
    {350, "restart-control.html"},     // the Restart Control page
    {530, "escape-sequences.html"},    // a malformed escape sequence
    {1130, "status-window.html"},      // the status window
    {1170, "replace-prompt.html"},     // "Proceed with replace?"
    {1350, "update-check.html"},       // the update dialog
}};

} // namespace

std::span<const THelpTopic> HelpTopics()
{
    return Topics;
}

QString HelpTopicPage(int context)
{
    for (const THelpTopic& topic : HelpTopics())
        if (topic.context == context)
            return QString::fromLatin1(topic.page);
    return {};
}

} // namespace scribane
