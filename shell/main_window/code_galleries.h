#pragma once
// The six Word-code galleries of the ribbon's "Find and Replace" group and
// the actions each offers. An entry has a mask for the Find column and one
// for the Replace column: the values of the wildcards flag (the edited line
// is a "Use wildcards" line) for which it is offered while that column is
// edited.

#include <QList>
#include <QStringList>

namespace scribane {

enum TGalleryId {
    galCommon = 96,
    galBreaks = 97,
    galChars = 98,
    galNotes = 99,
    galComplex = 101,
    galOther = 102,
};

// When an entry is offered: normal only (the line is not a wildcards line),
// wildcards only, always, never.
enum class TCodeMask { normalOnly, wildcardsOnly, always, never };

struct TCodeGalleryEntry {
    int gallery;
    const char* action;
    TCodeMask find;
    TCodeMask replace;
};

// The table, gallery by gallery; a gallery's entries keep this order.
const QList<TCodeGalleryEntry>& CodeGalleryTable();
// The galleries in the order they are filled: 96, 97, 98, 99, 102, 101.
const QList<int>& CodeGalleryFillOrder();
// Whether a mask holds the wildcards flag's value.
bool CodeMaskHolds(TCodeMask mask, bool wildcards);
// The actions gallery `gallery` offers, in table order, for the column being
// edited (the Replace column, or else the Find column) and the flag.
QStringList CodeGalleryEntries(int gallery, bool wildcards, bool replaceColumn);

} // namespace scribane
