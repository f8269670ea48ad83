// Writes seed inputs for the fuzz targets: one object saved in every mode,
// version and flag combination that can be written, and its RTTI XML form.

#include "fuzz_classes.h"

#include "persistence/object_saver.h"
#include "persistence/rtti_xml_writer.h"
#include "persistence/xml_document.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace scribane;

// Fills one object with values in every property, a nested child, a string list with an attached
// object and an item list holding a null, then saves it in each serialization mode, version and
// flag combination into its own seed file and adds its RTTI XML form. Prints how many files were
// fully written.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <folder>\n");
        return 2;
    }
    fuzz::registerFuzzClasses();
    const QString folder = QString::fromLocal8Bit(argv[1]) + u'/';
    QDir().mkpath(folder);
    auto all = create<fuzz::TFuzzAll>();
    all->SetText(QStringLiteral("text é"));
    all->SetNumber(-7);
    all->SetWord(65535);
    all->SetFlag(true);
    all->SetRatio(0.1);
    all->SetBig(1LL << 40);
    all->SetLevel(fuzz::TFuzzAll::lvHigh);
    all->SetPlaces(fuzz::TFuzzAll::plBody | fuzz::TFuzzAll::plHeaders);
    all->Child()->SetTitle(QStringLiteral("child"));
    all->Lines()->Add(QStringLiteral("a"));
    all->Lines()->AddObject(QStringLiteral("b"), create<fuzz::TFuzzNote>().release());
    all->Items()->Add(create<fuzz::TFuzzNote>().release());
    // A null entry, so the seeds also cover an empty item slot.
    all->Items()->Add(nullptr);
    int written = 0;
    // Two modes, versions 1 to 4 and all eight flag bit patterns give 64 tries; a combination the
    // saver refuses throws and leaves no file.
    for (TSerializationMode mode : {smBinary, smXML})
        for (int version = 1; version <= 4; ++version)
            for (quint64 bits = 0; bits < 8; ++bits) {
                try {
                    const QByteArray bytes = SaveToBytes(*all, mode, TSerializationFlags::fromBits(bits), version);
                    QFile file(folder + QStringLiteral("seed_%1_v%2_f%3").arg(mode).arg(version).arg(bits));
                    if (file.open(QIODevice::WriteOnly))
                        written += file.write(bytes) == bytes.size();
                } catch (const Exception&) {
                }
            }
    XmlDocument doc;
    SaveToXML(*all, doc.setRoot(QStringLiteral("settings")));
    QFile rtti(folder + QStringLiteral("seed_rtti"));
    if (rtti.open(QIODevice::WriteOnly))
        written += rtti.write(doc.toByteArray()) > 0;
    std::printf("%d seeds written\n", written);
    return 0;
}
