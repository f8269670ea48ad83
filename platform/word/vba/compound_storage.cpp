/*
 * Loads an OLE2 compound file through libgsf into a tree of CompoundEntry values, and writes such
 * a tree back as a new compound file in memory. readCompoundFile wraps either bytes or an open
 * FILE in a GsfInput. readCompoundInput opens that input as an MSOLE storage, and readStorage
 * walks it depth first, copying each stream's bytes and each storage's class id while a shared
 * byte budget shrinks. writeCompoundFile walks the tree the same way through writeStorage,
 * creating children in the tree's order. platform::InitialiseGsf runs before each entry point
 * touches libgsf, and childEntry looks up a child by name without regard to case.
 */
#include "platform/word/vba/compound_storage.h"

#include "platform/system/gsf_library.h"
#include "platform/word/vba/vba_error.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>


namespace scribane::word {

namespace {

// Storages nest no deeper than this in any real project.
constexpr int MaxDepth = 32;

// Shared by every level of one read, so the budget covers the streams of the whole tree, not of
// one storage.
struct Reading {
    qint64 budget; // bytes the streams may still hold in total
};

// Fills `into` with the children of `storage` in index order, recursing into substorages; depth is
// 0 at the root, so a storage at depth 33 raises.
void readStorage(GsfInfile* storage, CompoundEntry& into, Reading& reading, int depth)
{
    if (depth > MaxDepth)
        throw VbaError("the project's storages nest too deep");
    if (GSF_IS_INFILE_MSOLE(storage))
        gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(storage), into.classId.data());
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        GsfInput* child = gsf_infile_child_by_index(storage, i);
        if (!child)
            throw VbaError("an entry of the project's compound file cannot be read");
        CompoundEntry entry;
        const char* name = gsf_input_name(child);
        entry.name = QString::fromUtf8(name ? name : "");
        try {
            // Streams of an MSOLE file are GsfInfile objects too; a child count of -1 marks a
            // stream, so only a count of 0 or more makes a storage.
            if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
                entry.storage = true;
                readStorage(GSF_INFILE(child), entry, reading, depth + 1);
            } else {
                const gsf_off_t size = gsf_input_size(child);
                // Checked before resizing, so a damaged size cannot make it allocate more than the
                // remaining budget; a stream of exactly the remaining budget passes and leaves 0.
                if (size < 0 || size > reading.budget)
                    throw VbaError("a stream of the project's compound file is larger than the file");
                reading.budget -= size;
                entry.bytes.resize(qsizetype(size));
                if (size > 0 && !gsf_input_read(child, size_t(size), reinterpret_cast<guint8*>(entry.bytes.data())))
                    throw VbaError("a stream of the project's compound file is cut off");
            }
        } catch (...) {
            // The child is released on every exit; the catch also covers errors raised from deeper
            // storages.
            g_object_unref(child);
            throw;
        }
        g_object_unref(child);
        // Pushed only after the child is read whole, so a failing read adds no partial entry.
        into.children.push_back(std::move(entry));
    }
}

void writeStorage(GsfOutfile* storage, const CompoundEntry& from)
{
    for (const CompoundEntry& entry : from.children) {
        const QByteArray name = entry.name.toUtf8();
        // The third argument asks libgsf for a storage rather than a stream.
        GsfOutput* child = gsf_outfile_new_child(storage, name.constData(), entry.storage ? TRUE : FALSE);
        if (!child)
            throw VbaError("the project's compound file cannot be written");
        if (entry.storage) {
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child), entry.classId.data());
            writeStorage(GSF_OUTFILE(child), entry);
        } else if (!entry.bytes.isEmpty()) {
            gsf_output_write(child, size_t(entry.bytes.size()), reinterpret_cast<const guint8*>(entry.bytes.constData()));
        }
        // Each child is closed before the next is made; an empty stream is closed without a write.
        gsf_output_close(child);
        g_object_unref(child);
    }
}

} // namespace

namespace {

// Reads the compound file `input` holds (taking it over), its streams holding
// at most `budget` bytes in total.
CompoundEntry readCompoundInput(GsfInput* input, qint64 budget)
{
    if (!input)
        throw VbaError("the project is not a compound file");
    GError* error = nullptr;
    GsfInfile* storage = gsf_infile_msole_new(input, &error);
    // The input is taken over: this function's reference is dropped whether or not the storage
    // opened.
    g_object_unref(input);
    if (!storage) {
        if (error)
            g_error_free(error);
        throw VbaError("the project is not a readable compound file");
    }
    CompoundEntry root;
    root.storage = true;
    Reading reading{budget};
    try {
        readStorage(storage, root, reading, 0);
    } catch (...) {
        g_object_unref(storage);
        throw;
    }
    g_object_unref(storage);
    return root;
}

} // namespace

CompoundEntry readCompoundFile(const QByteArray& bytes)
{
    // A 10,000-byte file allows its streams 44,096 bytes in total (10,000 × 4 + 4096). The memory
    // input does not own `bytes`, which outlive the read since it finishes before returning.
    platform::InitialiseGsf();
    // Streams cannot hold more than the file, sectors shared by a damaged
    // allocation table aside: allow a little more, never without bound.
    return readCompoundInput(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE),
                             qint64(bytes.size()) * 4 + 4096);
}

CompoundEntry readCompoundFile(FILE* file, qint64 budget)
{
    platform::InitialiseGsf();
    // FALSE hands the FILE to the input, which closes it when released; when no input is made, the
    // file is closed here instead and the null input then raises.
    GsfInput* input = gsf_input_stdio_new_FILE("", file, FALSE);
    if (!input)
        std::fclose(file);
    return readCompoundInput(input, budget);
}

QByteArray writeCompoundFile(const CompoundEntry& root)
{
    platform::InitialiseGsf();
    GsfOutput* memory = gsf_output_memory_new();
    // The MSOLE outfile writes into `memory`; this function keeps its own reference to `memory` so
    // the bytes can be read after the storage is released.
    GsfOutfile* storage = gsf_outfile_msole_new(memory);
    try {
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(storage), root.classId.data());
        writeStorage(storage, root);
    } catch (...) {
        gsf_output_close(GSF_OUTPUT(storage));
        g_object_unref(storage);
        g_object_unref(memory);
        throw;
    }
    // Closing the storage finishes the compound file in `memory`, so the bytes are copied only
    // after it.
    gsf_output_close(GSF_OUTPUT(storage));
    g_object_unref(storage);
    const QByteArray bytes(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                           qsizetype(gsf_output_size(memory)));
    g_object_unref(memory);
    return bytes;
}

const CompoundEntry* childEntry(const CompoundEntry& storage, const QString& name)
{
    // The first match wins when two children differ only in case.
    for (const CompoundEntry& child : storage.children)
        if (child.name.compare(name, Qt::CaseInsensitive) == 0)
            return &child;
    return nullptr;
}

CompoundEntry* childEntry(CompoundEntry& storage, const QString& name)
{
    // Shares the lookup of the const overload; the pointer refers into `storage`'s children and is
    // valid only while that vector is not changed.
    return const_cast<CompoundEntry*>(childEntry(std::as_const(storage), name));
}

} // namespace scribane::word
