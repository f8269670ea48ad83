/*
 * Splits a field code into tokens in one left-to-right pass, skipping whitespace between them.
 * Example: REF "my mark" \h gives REF, then my mark (quoted, span 4 to 13), then \h. An unclosed
 * quote runs to the end of the code.
 */
#include "platform/word/model/field_code_tokens.h"

namespace scribane::word {

std::vector<FieldCodeToken> tokenizeFieldCode(const QString& code)
{
    std::vector<FieldCodeToken> tokens;
    const int n = static_cast<int>(code.size());
    int i = 0;
    while (true) {
        while (i < n && code[i].isSpace())
            ++i;
        if (i >= n)
            break;
        FieldCodeToken token;
        token.start = i;
        if (code[i] == u'"') {
            token.quoted = true;
            ++i;
            while (i < n && code[i] != u'"') {
                if (code[i] == u'\\' && i + 1 < n && (code[i + 1] == u'\\' || code[i + 1] == u'"'))
                    ++i;
                token.value += code[i++];
            }
            if (i < n)
                ++i; // the closing quote
        } else if (code[i] == u'\\' && i + 1 < n) {
            token.value = code.mid(i, 2);
            i += 2;
        } else {
            // A plain word stops before a quote without consuming it, so a"b" yields a and a
            // quoted b.
            while (i < n && !code[i].isSpace() && code[i] != u'"')
                token.value += code[i++];
        }
        token.end = i;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

} // namespace scribane::word
