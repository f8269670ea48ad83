#pragma once
// Text boxes of the document's own shapes are body text as well: each
// TextFrame.TextRange of a shape in Document.Shapes (and their GroupItems)
// or Document.InlineShapes is the same text-frame story (type 5) that the
// body pass reaches through StoryRanges and NextStoryRange. When the job
// looks in the body, the body pass searches each such box with every line
// of the job (and its hyperlinks for the lines that select them), so the
// shapes pass must not search that text again. Header and footer shapes are
// no body and are always searched by their own pass.

namespace scribane {

class TSettingsBaseWithList;

// True when the body pass runs for every document of `job` (a line of the
// job looks in the body) and has therefore already searched the text
// frames of the document's own shapes with all of the job's lines.
bool bodyPassSearchesTextBoxes(TSettingsBaseWithList& job);

} // namespace scribane
