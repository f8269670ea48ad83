// Feeds arbitrary bytes to the serializer's stream loader (binary and XML
// forms): every input must end in an object or an Exception.

#include "fuzz_classes.h"

#include "persistence/object_loader.h"
#include "persistence/object_saver.h"

#include <QBuffer>

using namespace scribane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::registerFuzzClasses();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        if (auto loaded = LoadFromStream(ClassOf<fuzz::TFuzzAll>(), buffer))
            SaveToBytes(*loaded, smXML, {}); // what was read can be written again
    } catch (const Exception&) {
    }
    try {
        auto target = create<fuzz::TFuzzAll>();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        LoadFromStreamInto(*target, buffer);
    } catch (const Exception&) {
    }
    return 0;
}
