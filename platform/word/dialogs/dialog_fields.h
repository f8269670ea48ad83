#pragma once
// What each of Word's formatting dialogs shows: its fields in order, each
// with its control kind, its label, the page and group it sits in, and the
// choices of a list. Field names are Word's dialog argument names.

#include <QList>
#include <QString>
#include <QStringList>

namespace scribane::word::dialogs {

enum class FieldKind {
    Flag,       // tri-state check box; I4 1/0
    Points,     // spin box in points; R4
    FontSize,   // spin box in points; R4
    Characters, // spin box in characters; R4
    Lines,      // spin box in lines; R4
    Choice,     // list of Word's codes; I4
    Color,      // colour list, 0x00BBGGRR (automatic 0xFF000000); I4
    ColorIndex, // Word's colour index 0-16; I4
    FontName,   // editable list of fonts; BSTR
    StyleName,  // list of styles; BSTR
    Language,   // list of languages; I4 language id
    Position,   // named position (code, I4) or a distance in points (R4)
};

struct FieldChoice {
    QString text;
    int code;
};

struct FieldDescription {
    QString name;
    QString label;
    FieldKind kind;
    QString page;  // tab; "" for a dialog without tabs
    QString group; // group box; "" for none
    QList<FieldChoice> choices;
};

struct DialogDescription {
    int number;
    QString title;
    QList<FieldDescription> fields;
    // Group boxes in the order they are shown; others follow in the order
    // of their first field.
    QStringList groupOrder = {};
};

// The description of dialog 180, 181, 182, 184 or 186; null for other numbers.
const DialogDescription* dialogSpec(int number);

// The languages offered, by name, with their ids.
const QList<FieldChoice>& languageChoices();
// The style names offered.
const QStringList& builtInStyleNames();

} // namespace scribane::word::dialogs
