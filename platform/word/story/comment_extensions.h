#pragma once
// Word 2013 and later keep more about each comment beside comments.xml:
// commentsExtended (done, replies), commentsIds (durable ids) and
// commentsExtensible (dates), all keyed by the paraId of the comment's
// paragraphs. When comments leave comments.xml their entries there go too.

#include <pugixml.hpp>

#include <vector>

namespace scribane::word {

class Package;

// Removes the entries of `comments` (w:comment elements still in their part)
// from the parts beside comments.xml. A part that is missing or not
// well-formed is left alone.
void removeCommentExtensions(Package& package, const std::vector<pugi::xml_node>& comments);

} // namespace scribane::word
