#pragma once
// Tracked changes in the story parts: counting them (a byte scan spares
// parts without any from being parsed) and accepting them all.

#include <QStringList>

namespace scribane::word {

class Package;

// The parts that hold stories: the main part, headers, footers, notes and comments.
QStringList storyPartNames(Package& package);

// The highest numeric w:id in every story part (-1 when there is none): new
// revisions are numbered above it.
long long highestIdInStoryParts(Package& package);

int countRevisions(Package& package);
// Returns whether anything changed.
bool acceptAllRevisions(Package& package);

} // namespace scribane::word
