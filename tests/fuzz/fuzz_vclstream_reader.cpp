// Feeds arbitrary bytes to the component-stream reader as a settings file of
// the oldest form would reach it: signature, root component, properties read
// with every typed read (chosen by the property name's first letter), lists
// of nested components. Every input must be read or end in an EReadError.

#include "platform/vclstream/component_reader.h"

using namespace scribane;
using platform::TComponentHeader;
using platform::TReader;

namespace {

TReader::TPropertyReader propertiesOf(TReader& reader);

TReader::TComponentClasses classesOf(TReader& reader)
{
    return [&reader](const TComponentHeader& header) -> TReader::TPropertyReader {
        if (header.ClassName.startsWith(QLatin1Char('X')))
            return {};
        return propertiesOf(reader);
    };
}

TReader::TPropertyReader propertiesOf(TReader& reader)
{
    return [&reader](const QString& name) {
        switch (name.isEmpty() ? u' ' : name.at(0).unicode()) {
        case u'S': reader.ReadString(); break;
        case u'I': reader.ReadInteger(); break;
        case u'J': reader.ReadInt64(); break;
        case u'B': reader.ReadBoolean(); break;
        case u'F': reader.ReadFloat(); break;
        case u'D': reader.ReadIdent(); break;
        case u'E': reader.ReadSet(); break;
        case u'Y': reader.ReadBinary(); break;
        case u'V': reader.ReadSimpleValue(); break;
        case u'L':
            reader.ReadListBegin();
            while (!reader.EndOfList())
                reader.ReadComponent(classesOf(reader));
            reader.ReadListEnd();
            break;
        default: reader.SkipValue(); break;
        }
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        TReader reader(bytes);
        reader.ReadSignature();
        reader.ReadComponent(classesOf(reader));
    } catch (const EReadError&) {
    }
    try {
        TReader reader(bytes);
        while (reader.Remaining() > 0)
            reader.SkipValue();
    } catch (const EReadError&) {
    }
    return 0;
}
