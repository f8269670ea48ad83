#pragma once
// The codes a search line (and the job's search controls) carry: the search
// type, the places to look in and the highlight code.

namespace scribane {

// The search type, in the order of the main window's search-type list.
enum TSearchType : int {
    styNormal = 0,
    styWordWildcards = 1,
    stySoundsLike = 2,
    styWordForms = 3,
    styGlyphmatch = 4,
    styPerlRegex = 5,
    styFindImage = 6,
};

// The places to look in: bit n stands for item n of the look-in list.
enum TLookInLocation : int {
    liBody = 0,
    liHeaders,
    liFooters,
    liHyperlinkAddresses,
    liSubdocumentFilenames,
    liShapes,
    liInlineShapes,
    liBuiltInProperties,
    liCustomProperties,
    liBookmarkNames,
    liFormDropDownChoices,
    liDocumentTemplate,
    liCodeModules,
    liLinks,
};
using TLookInLocations = int;

// Whether the set of places `set` holds `place`.
inline constexpr bool holdsPlace(TLookInLocations set, TLookInLocation place)
{
    return (set & (1 << place)) != 0;
}

// Body, headers and footers.
inline constexpr TLookInLocations DefaultLookInLocations = 7;

// 0 leaves highlighting alone, 1 highlights the replacement, 2 removes it.
enum THighlightCode : int { hlNone = 0, hlHighlight = 1, hlRemove = 2 };

// Yellow, as a red-green-blue value with red in the low byte.
inline constexpr int DefaultReplaceHighlightColor = 65535;

} // namespace scribane
