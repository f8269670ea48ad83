#include "platform/word/package/compound_file.h"

#include "platform/system/gsf_library.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>

namespace scribane::word {

CompoundSummary classifyCompoundFile(FILE* file)
{
    platform::InitialiseGsf();
    if (!file)
        return {};
    // libgsf reads the header, the allocation tables and the directory from
    // the file; no stream is read.
    GsfInput* input = gsf_input_stdio_new_FILE("", file, FALSE);
    if (!input) {
        std::fclose(file);
        return {};
    }
    GError* error = nullptr;
    GsfInfile* storage = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!storage) {
        if (error)
            g_error_free(error);
        return {};
    }
    // The size of the child named `name`, or -1 without one.
    auto sizeOf = [storage](const char* name) -> qint64 {
        GsfInput* child = gsf_infile_child_by_name(storage, name);
        if (!child)
            return -1;
        const qint64 size = gsf_input_size(child);
        g_object_unref(child);
        return size;
    };
    CompoundSummary summary;
    if (sizeOf("WordDocument") >= 0) {
        summary.kind = CompoundKind::LegacyWord;
    } else if (const qint64 encrypted = sizeOf("EncryptedPackage"); encrypted >= 0 && sizeOf("EncryptionInfo") >= 0) {
        summary.kind = CompoundKind::EncryptedPackage;
        summary.encryptedSize = encrypted;
    }
    g_object_unref(storage);
    return summary;
}

} // namespace scribane::word
