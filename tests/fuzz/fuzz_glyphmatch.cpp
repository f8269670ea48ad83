// Feeds arbitrary text to the Glyphmatch translator and to the regular
// expression wrapper: every input must end in a pattern or an Exception, and
// every translated pattern is compiled and run over a fixed text, where the
// wrapper may only fail with an Exception too.
//
// The first byte chooses the reading: even, the rest is UTF-8 text; odd, the
// rest is raw UTF-16 code units (lone surrogates included). Seeds:
//   build-fuzz/tests/fuzz/fuzz_glyphmatch -dict=tests/fuzz/glyphmatch.dict corpus-glyph/

#include "jobmodel/glyphmatch_translator.h"
#include "platform/pcre/perl_regex.h"

using namespace scribane;

namespace {

void run(const QString& pattern)
{
    static const QString subject = QStringLiteral("Invoice 123-45-6789 caf\u00e9 \u03a9 a.b@c.de\r\nC:\\dir\\file.txt \"q\" 2024");
    platform::TDIPerlRegEx2_16 regex;
    regex.CompileOptions = platform::TDIPerlRegEx2_16::coDotAll | platform::TDIPerlRegEx2_16::coUtf
                           | platform::TDIPerlRegEx2_16::coCaseLess | platform::TDIPerlRegEx2_16::coNoUtfCheck;
    regex.Options = platform::TDIPerlRegEx2_16::poCaptureSubstrings;
    regex.MatchOptions = platform::TDIPerlRegEx2_16::moNotEmpty | platform::TDIPerlRegEx2_16::moNoUtfCheck;
    regex.MatchLimit = 100000;
    regex.DepthLimit = 1000;
    regex.setRegEx(pattern);
    if (!regex.compile() || !regex.prepareMatchContext())
        return;
    try {
        regex.setSubject(subject);
        regex.setFormatPattern(QStringLiteral("<\\1\\\\>"));
        regex.replaceAll();
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    QString text;
    if (data[0] % 2 == 0)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    else
        text = QString(reinterpret_cast<const QChar*>(data + 1), static_cast<qsizetype>((size - 1) / 2));
    try {
        jobmodel::TGlyphmatch glyphmatch;
        run(glyphmatch.Parse(text));
    } catch (const Exception&) {
    }
    run(text); // the same text as a Perl expression
    return 0;
}
