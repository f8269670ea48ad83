#pragma once
// Dates of document properties: the W3CDTF text of docProps/core.xml and
// the vt:filetime text of custom properties (both UTC) against Automation's
// DATE (a count of days from 1899-12-30 in local time, as Word gives it).

#include "platform/ole/ole_variant.h"

#include <QString>

#include <optional>

namespace scribane::word {

// The DATE of a W3CDTF text ("2024-03-01T12:00:00Z", "2024-03-01",
// "2024-03", "2024", with or without fractions and offsets); nullopt when
// the text is no such date.
std::optional<ole::OleVariant> dateFromW3cdtf(const QString& text);
// The W3CDTF text (UTC, whole seconds, "Z") of a value that converts to a
// DATE; raises DISP_E_TYPEMISMATCH when it does not.
QString w3cdtfFromDate(const ole::OleVariant& value);

// A DATE as Word shows it in a field: "M/d/yyyy h:mm:ss AM".
QString dateFieldText(const ole::OleVariant& date);

} // namespace scribane::word
