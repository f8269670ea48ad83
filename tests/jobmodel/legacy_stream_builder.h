/*
 * Builds, in memory, settings files in the oldest binary component form so that tests can load
 * exact byte sequences. The caller fills an OldStreamJob for versions 1 to 5 or a StreamJob for
 * versions 6 and later, and the matching settingsStream overload turns it into bytes. Both
 * overloads go through settingsStreamWith, which writes the frame, while writeStreamLine writes
 * each nested line for the newer form. The version field alone decides which fields reach the
 * bytes. Fields that a version lacks are ignored, not written as defaults.
 */
#pragma once
// Settings files of the binary component form, as the oldest versions wrote
// them, made for tests: the root component with the defined property
// "TSettings" whose data follows the format version, and nested TSearchLine
// components with their "TSearchLine" data.

#include "tests/platform/vclstream/component_stream_writer.h"

#include <functional>
#include <vector>

namespace scribane::testing {

// One line of a job. A field marked with a version is written only when the job's version reaches
// it.
struct StreamLine {
    QString find;
    QString replace;
    int searchType = 0;
    int ranges = 7;
    bool matchCase = false;
    bool wholeWord = false;
    bool fieldCodes = false;
    bool firstOnly = false;   // from version 8
    bool prompt = false;      // from 18
    bool matchByte = false;   // from 20
    int highlight = 0;        // 21 a Boolean, from 22 an integer
    bool skipIfIdentical = true; // from 24
};

// The data of versions 1 to 5.
struct OldStreamJob {
    // The default of 5 writes every field of this struct. A lower version drops the fields marked
    // for later versions.
    int version = 5;
    QString filter;
    QString startFolder;
    QString find;
    bool subdirs = false;
    QString replace;
    bool matchCase = false;
    bool wholeWord = false;
    bool wordForms = false;  // a
    bool wildcards = false;  // b
    bool soundsLike = false; // c
    bool glyphmatch = false; // d, versions 3 to 5
    QString fileType;        // from 3
    int searchType = 0;      // from 4
    bool retainFileDates = false; // 5
    int searchType5 = 0;          // 5
    int ranges5 = 7;              // 5
    bool fieldCodes5 = false;     // 5
};

// The data of versions 6 and later.
struct StreamJob {
    // The default of 24 writes every field this builder knows, including each line's
    // skipIfIdentical.
    int version = 24;
    QString filter;
    QString startFolder;
    bool subdirs = false;
    QString fileType;
    bool retainFileDates = false;
    QString password;
    std::vector<StreamLine> lines;
    bool checkFromFile = false; // from 7
    QString editFromFileName;   // from 7
    int searchType = 0;         // from 9
    int ranges = 7;
    bool matchCase = false;
    bool wholeWord = false;
    bool fieldCodes = false;
    bool firstOnly = false;
    bool forceSave = false;      // from 10
    bool updateFieldCodes = false; // from 12
    QString listFileName;        // from 13
    bool scanForFiles = true;    // from 13
    QString unprotectPassword;   // from 14
    bool backup = false;         // from 15
    bool prompt = false;         // from 18
};

// Writes one nested TSearchLine component in the form of version `v`, which is the job's version
// rather than a version of the line's own.
inline void writeStreamLine(ComponentStreamWriter& w, const StreamLine& line, int v)
{
    w.componentStart("TSearchLine").property("TSearchLine");
    w.string(line.find).string(line.replace).integer(line.searchType).integer(line.ranges);
    w.boolean(line.matchCase).boolean(line.wholeWord).boolean(line.fieldCodes);
    if (v >= 8)
        w.boolean(line.firstOnly);
    if (v >= 18)
        w.boolean(line.prompt);
    // From version 19 on, three fixed Booleans take this place. No field sets them, so tests
    // cannot vary them.
    if (v >= 19)
        w.boolean(true).boolean(false).boolean(true);
    if (v >= 20)
        w.boolean(line.matchByte);
    // With highlight = 3, version 22 writes the integer 3, version 21 writes true, and version 20
    // writes nothing.
    if (v >= 22)
        w.integer(line.highlight);
    else if (v == 21)
        w.boolean(line.highlight != 0);
    if (v >= 24)
        w.boolean(line.skipIfIdentical);
    w.end().end();
}

using RootExtras = std::function<void(ComponentStreamWriter&)>;

// The whole file: signature, root component, extra root properties, the
// "TSettings" property with `data`, the ends.
inline QByteArray settingsStreamWith(const std::function<void(ComponentStreamWriter&)>& data,
                                     const RootExtras& extras = {})
{
    ComponentStreamWriter w;
    // Extra root properties go between the component start and the "TSettings" property, so they
    // come before the versioned data.
    w.signature().componentStart("TSettings", "Settings1");
    if (extras)
        extras(w);
    w.property("TSettings");
    data(w);
    w.end().end();
    return w.data();
}

inline QByteArray settingsStream(const OldStreamJob& job, const RootExtras& extras = {})
{
    return settingsStreamWith(
        [&](ComponentStreamWriter& w) {
            const int v = job.version;
            w.integer(v).string(job.filter).string(job.startFolder).string(job.find).boolean(job.subdirs);
            w.string(job.replace).boolean(job.matchCase).boolean(job.wholeWord);
            w.boolean(job.wordForms).boolean(job.wildcards).boolean(job.soundsLike);
            if (v >= 2)
                w.boolean(true);
            if (v >= 3 && v <= 5)
                w.boolean(job.glyphmatch);
            if (v >= 3)
                w.string(job.fileType);
            if (v >= 4)
                w.integer(job.searchType);
            // These four values are written only for version 5 exactly.
            if (v == 5)
                w.boolean(job.retainFileDates).integer(job.searchType5).integer(job.ranges5).boolean(job.fieldCodes5);
        },
        extras);
}

inline QByteArray settingsStream(const StreamJob& job, const RootExtras& extras = {})
{
    return settingsStreamWith(
        [&](ComponentStreamWriter& w) {
            const int v = job.version;
            // Unlike the old form, find and replace are not written at root level, because the
            // lines carry them. A fixed true follows subdirs.
            w.integer(v).string(job.filter).string(job.startFolder).boolean(job.subdirs).boolean(true);
            w.string(job.fileType).boolean(job.retainFileDates).string(job.password);
            // Every line is written in the job's version, so for versions below 8 its firstOnly
            // and later fields are dropped.
            w.listBegin();
            for (const StreamLine& line : job.lines)
                writeStreamLine(w, line, v);
            w.listEnd();
            // Versions 8, 11, 16, 17 and those after 18 add nothing at root level. Their changes,
            // if any, sit in the lines.
            if (v >= 7)
                w.boolean(job.checkFromFile).string(job.editFromFileName);
            if (v >= 9) {
                w.integer(job.searchType).integer(job.ranges).boolean(job.matchCase).boolean(job.wholeWord);
                w.boolean(job.fieldCodes).boolean(job.firstOnly);
            }
            if (v >= 10)
                w.boolean(job.forceSave);
            if (v >= 12)
                w.boolean(job.updateFieldCodes);
            if (v >= 13)
                w.string(job.listFileName).boolean(job.scanForFiles);
            if (v >= 14)
                w.string(job.unprotectPassword);
            if (v >= 15)
                w.boolean(job.backup);
            if (v >= 18)
                w.boolean(job.prompt);
        },
        extras);
}

} // namespace scribane::testing
