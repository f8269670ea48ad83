#include "platform/word/package/compound_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace scribane::word {

CompoundKind classifyCompoundFile(const QByteArray& bytes)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });

    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE);
    if (!input)
        return CompoundKind::Other;
    GError* error = nullptr;
    GsfInfile* storage = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!storage) {
        if (error)
            g_error_free(error);
        return CompoundKind::Other;
    }
    auto has = [storage](const char* name) {
        GsfInput* child = gsf_infile_child_by_name(storage, name);
        if (!child)
            return false;
        g_object_unref(child);
        return true;
    };
    CompoundKind kind = CompoundKind::Other;
    if (has("WordDocument"))
        kind = CompoundKind::LegacyWord;
    else if (has("EncryptionInfo") && has("EncryptedPackage"))
        kind = CompoundKind::EncryptedPackage;
    g_object_unref(storage);
    return kind;
}

} // namespace scribane::word
