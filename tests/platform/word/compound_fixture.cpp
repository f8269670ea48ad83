/*
 * Builds an OLE compound file in memory with libgsf, holding one stream per given name, each
 * filled with the same 600 'x' bytes, and returns its bytes. gsf_init runs on every call.
 */
#include "compound_fixture.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

namespace scribane::word::test {

QByteArray compoundFile(const std::vector<std::string>& streamNames)
{
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* storage = gsf_outfile_msole_new(memory);
    const std::string payload(600, 'x');
    for (const std::string& name : streamNames) {
        GsfOutput* child = gsf_outfile_new_child(storage, name.c_str(), FALSE);
        gsf_output_write(child, payload.size(), reinterpret_cast<const guint8*>(payload.data()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(storage));
    g_object_unref(storage);
    // The storage must be closed before this point so that the memory output holds the finished
    // file. The bytes are copied before the memory object is released.
    const QByteArray bytes(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                           static_cast<qsizetype>(gsf_output_size(memory)));
    g_object_unref(memory);
    return bytes;
}

} // namespace scribane::word::test
