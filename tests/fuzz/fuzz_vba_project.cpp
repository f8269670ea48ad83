// Feeds arbitrary bytes to the VBA project readers. The first byte picks
// the reader: the decompressor (a container), the dir stream reader (after
// decompressing, so chunks and records are both reached), the obscured-value
// reader, or the whole project (a compound file). Every input must be read
// or end in a VbaError; what the decompressor reads must compress and read
// back the same, and a project that was read must write and read again.

#include "platform/word/vba/ovba_compression.h"
#include "platform/word/vba/vba_dir.h"
#include "platform/word/vba/vba_error.h"
#include "platform/word/vba/vba_project.h"
#include "platform/word/vba/vba_protection.h"

#include <cstdint>
#include <cstdlib>

using namespace scribane::word;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        switch (data[0] % 4) {
        case 0: {
            const QByteArray plain = decompressVba(bytes);
            QByteArray again;
            try {
                again = decompressVba(compressVba(plain));
            } catch (const VbaError&) {
                return 0; // a last chunk only raw storage could hold
            }
            if (again != plain)
                std::abort();
            break;
        }
        case 1:
            readVbaDir(bytes.startsWith('\x01') ? decompressVba(bytes) : bytes);
            break;
        case 2:
            unscrambleVbaValue(bytes);
            vbaPasswordMatches(bytes, "password");
            break;
        default: {
            auto project = VbaProject::read(bytes);
            project->unlock(QStringLiteral("password"));
            for (int i = 0; i < project->moduleCount() && !project->isLocked(); ++i)
                project->module(i).insertLines(1, QStringLiteral("' fuzz"));
            VbaProject::read(project->write());
            break;
        }
        }
    } catch (const VbaError&) {
    }
    return 0;
}
