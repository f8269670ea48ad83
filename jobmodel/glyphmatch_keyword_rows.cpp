// Generated once from the keyword list of the Glyphmatch language; the
// texts are PCRE text character for character (every backslash is text).
#include "jobmodel/glyphmatch_keywords.h"

namespace scribane::jobmodel {

// clang-format off
const std::array<TKeywordsRecord2, GlyphmatchKeywordCount> GlyphmatchKeywordRows = {{
    {"char", AnyCharacterPlaceholder, 0, false}, // 1
    {"chars", AnyCharacterPlaceholder, 0, false}, // 2
    {"character", AnyCharacterPlaceholder, 0, false}, // 3
    {"characters", AnyCharacterPlaceholder, 0, false}, // 4
    {"alpha", R"gm([:alpha:])gm", 0, false}, // 5
    {"letter", R"gm([:alpha:])gm", 0, false}, // 6
    {"letters", R"gm([:alpha:])gm", 0, false}, // 7
    {"alphanumeric", R"gm([:alpha:][:digit:])gm", 0, false}, // 8
    {"digit", R"gm([:digit:])gm", 0, false}, // 9
    {"digits", R"gm([:digit:])gm", 0, false}, // 10
    {"number", R"gm([-+]?[0-9]*\.?[0-9]+)gm", 1, false}, // 11
    {"numbers", R"gm([-+]?[0-9]*\.?[0-9]+)gm", 1, false}, // 12
    {"numeric", R"gm([-+]?[0-9]*\.?[0-9]+)gm", 1, false}, // 13
    {"integer", R"gm([-+]?[0-9]+)gm", 1, false}, // 14
    {"float", R"gm([-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?)gm", 1, false}, // 15
    {"hexdigit", R"gm([:xdigit:])gm", 0, false}, // 16
    {"ebcdicdigit", R"gm(\xF0-\xF9)gm", 0, false}, // 17
    {"ebcdicletter", R"gm(\xC1-\xC9\xD1-\xD9\xE2-\xE9\x81-\x89\x91-\x99\xA2-\xA9)gm", 0, false}, // 18
    {"ebcdicupper", R"gm(\xC1-\xC9\xD1-\xD9\xE2-\xE9)gm", 0, false}, // 19
    {"ebcdiclower", R"gm(\x81-\x89\x91-\x99\xA2-\xA9)gm", 0, false}, // 20
    {"punct", R"gm([:punct:])gm", 0, false}, // 21
    {"punctuation", R"gm([:punct:])gm", 0, false}, // 22
    {"symbol", R"gm(\~\@\#\$\%\^\&\*)gm", 0, false}, // 23
    {"symbols", R"gm(\~\@\#\$\%\^\&\*)gm", 0, false}, // 24
    {"upper", R"gm([:upper:])gm", 0, false}, // 25
    {"uppercase", R"gm([:upper:])gm", 0, false}, // 26
    {"uppercaseletter", R"gm([:upper:])gm", 0, false}, // 27
    {"lower", R"gm([:lower:])gm", 0, false}, // 28
    {"lowercase", R"gm([:lower:])gm", 0, false}, // 29
    {"lowercaseletter", R"gm([:lower:])gm", 0, false}, // 30
    {"space", R"gm( )gm", 0, false}, // 31
    {"spaces", R"gm( )gm", 0, false}, // 32
    {"tab", R"gm(\t)gm", 0, false}, // 33
    {"return", R"gm(\r)gm", 0, false}, // 34
    {"cr", R"gm(\r)gm", 0, false}, // 35
    {"linefeed", R"gm(\n)gm", 0, false}, // 36
    {"lf", R"gm(\n)gm", 0, false}, // 37
    {"leftbracket", R"gm(\[)gm", 0, false}, // 38
    {"rightbracket", R"gm(\])gm", 0, false}, // 39
    {"leftangle", R"gm(\<)gm", 0, false}, // 40
    {"rightangle", R"gm(\>)gm", 0, false}, // 41
    {"lessthan", R"gm(\<)gm", 0, false}, // 42
    {"greaterthan", R"gm(\>)gm", 0, false}, // 43
    {"leftparen", R"gm(\()gm", 0, false}, // 44
    {"leftparenthesis", R"gm(\()gm", 0, false}, // 45
    {"rightparen", R"gm(\))gm", 0, false}, // 46
    {"rightparenthesis", R"gm(\))gm", 0, false}, // 47
    {"comma", R"gm(\,)gm", 0, false}, // 48
    {"singlequote", R"gm(\')gm", 0, false}, // 49
    {"doublequote", R"gm(\")gm", 0, false}, // 50
    {"graveaccent", R"gm(\`)gm", 0, false}, // 51
    {"quote", R"gm(\")gm", 0, false}, // 52
    {"backslash", R"gm(\\)gm", 0, false}, // 53
    {"slash", R"gm(\/)gm", 0, false}, // 54
    {"null", R"gm(\x00)gm", 0, false}, // 55
    {"nonbreakingspace", R"gm(\xCA)gm", 0, false}, // 56
    {"verticaltab", R"gm(\x0b)gm", 0, false}, // 57
    {"formfeed", R"gm(\f)gm", 0, false}, // 58
    {"horizontalwhitespace", R"gm( \t\xCA)gm", 0, false}, // 59
    {"hspace", R"gm( \t\xCA)gm", 0, false}, // 60
    {"verticalwhitespace", R"gm(\r\n\f\x0b)gm", 0, false}, // 61
    {"vspace", R"gm(\r\n\f\x0b)gm", 0, false}, // 62
    {"worddelimiter", R"gm( \t\n\x0b\f\r)gm", 0, false}, // 63
    {"wordchar", R"gm(^ \t\n\x0b\f\r)gm", 0, false}, // 64
    {"word", R"gm([^ \t\n\x0b\f\r]+)gm", 1, false}, // 65
    {"columndelimiter", R"gm(\t\n\f\r)gm", 0, false}, // 66
    {"columnchar", R"gm(^\t\n\f\r)gm", 0, false}, // 67
    {"column", R"gm([^\t\n\f\r]+)gm", 1, false}, // 68
    {"linedelimiter", R"gm(\n\x0b\f\r)gm", 0, false}, // 69
    {"linechar", R"gm(^\n\x0b\f\r)gm", 0, false}, // 70
    {"line", R"gm([^\n\x0b\f\r]+)gm", 1, false}, // 71
    {"paragraphdelimiter", R"gm(\f\r)gm", 0, false}, // 72
    {"paragraphchar", R"gm(^\f\r)gm", 0, false}, // 73
    {"paragraph", R"gm([^\f\r]+)gm", 1, false}, // 74
    {"crlf", R"gm(\r\n)gm", 1, false}, // 75
    {"unixnewline", R"gm(\n)gm", 0, false}, // 76
    {"dosnewline", R"gm(\r\n)gm", 1, false}, // 77
    {"macnewline", R"gm(\r)gm", 0, false}, // 78
    {"newline", R"gm((?:\r\n|\r|\n))gm", 1, false}, // 79
    {"controlchar", R"gm([:cntrl:])gm", 0, false}, // 80
    {"gremlin", R"gm(\x00-\x1F)gm", 0, false}, // 81
    {"printablechar", R"gm([:print:])gm", 0, false}, // 82
    {"typewriterchar", R"gm([:print:] \t\r)gm", 0, false}, // 83
    {"sentencepunctuation", R"gm(\.\,\;\:\!\?\xBF\xA1)gm", 0, false}, // 84
    {"anybracket", R"gm(\[\]\(\)\{\})gm", 0, false}, // 85
    {"anybrackets", R"gm(\[\]\(\)\{\})gm", 0, false}, // 86
    {"anyquote", R"gm(\'\"\`)gm", 0, false}, // 87
    {"dash", R"gm(\-)gm", 0, false}, // 88
    {"hyphen", R"gm(\-)gm", 0, false}, // 89
    {"period", R"gm(\.)gm", 0, false}, // 90
    {"caret", R"gm(\^)gm", 0, false}, // 91
    {"colon", R"gm(\:)gm", 0, false}, // 92
    {"hash", R"gm(\#)gm", 0, false}, // 93
    {"pound", R"gm(\#)gm", 0, false}, // 94
    {"percent", R"gm(\%)gm", 0, false}, // 95
    {"star", R"gm(\*)gm", 0, false}, // 96
    {"asterisk", R"gm(\*)gm", 0, false}, // 97
    {"ampersand", R"gm(\&)gm", 0, false}, // 98
    {"pipe", R"gm(\|)gm", 0, false}, // 99
    {"anydash", R"gm(\-)gm", 0, false}, // 100
    {"whitespace", R"gm([:space:]\x0b\xCA)gm", 0, false}, // 101
    {"htmltag", R"gm((?><[^>]+>))gm", 1, false}, // 102
    {"htmlstarttag", R"gm((?><[^//][^>]*>))gm", 1, false}, // 103
    {"htmlendtag", R"gm((?></[^>]+>))gm", 1, false}, // 104
    {"quotedstring", R"gm((?>[\"](?:(?:[\\][\"])|[^\"]){1,}[\"]))gm", 1, false}, // 105
    {"socialsecuritynumber", R"gm((?:[[:digit:]]{3}[\-][[:digit:]]{2}[\-][[:digit:]]{4}))gm", 1, false}, // 106
    {"phonenumber", R"gm((?:(?:\(|)([[:digit:]]{3})[. )\-]{1,2}([[:digit:]]{2,3})[. \-]([[:digit:]]{4})))gm", 1, false}, // 107
    {"emailaddress", R"gm((?:\b([a-z0-9][_a-z0-9\-\.,]*)\@((?:[a-z0-9][_a-z0-9\-]+?\.){1,4}?(?:[a-z]{2,4}?))\b))gm", 1, false}, // 108
    {"ipaddress", R"gm((?:\b([01]?\d\d?|2[0-4]\d|25[0-5])\.([01]?\d\d?|2[0-4]\d|25[0-5])\.([01]?\d\d?|2[0-4]\d|25[0-5])\.([01]?\d\d?|2[0-4]\d|25[0-5])\b))gm", 1, false}, // 109
    {"macaddress", R"gm((?:([[:xdigit:]]{2}(:|-|\.)?){5}[[:xdigit:]]{2}))gm", 1, false}, // 110
    {"creditcard", R"gm((?:(\d{3,4})[- ]?(\d{4})[- ]?(\d{4})[- ]?(\d{4})))gm", 1, false}, // 111
    {"hyperlink", R"gm((?:(ftp|http|https|telnet|gopher|nntp)://([_a-z\d\-]+(?:\.[_a-z\d\-]+)+)((?:[_a-z\d\-\\\./]+[_a-z\d\-\\/])+)*?))gm", 1, false}, // 112
    {"duplicateword", R"gm((?:(\b\w+\b)\W+(\1)))gm", 1, false}, // 113
    {"date", R"gm((?:(?(?=[^a-z]+[a-z])\d{2}-[a-z]{3}-\d{2}|\d{2}-\d{2}-\d{2})))gm", 1, false}, // 114
    {"pagenumber", R"gm((?:\b(page|pg)\s*(?:(no|num|number)\.?\s*)?(\d+?)))gm", 1, false}, // 115
    {"ampm", R"gm((?:\s*[aApP]\.?\s*[mM]\.?))gm", 1, false}, // 116
    {"month", R"gm((?:(?:1[012]|0?[1-9])|(?:january|february|march|april|june|july|august|september|october|november|december|jan|feb|mar|apr|may|jun|jul|aug|sept?|oct|nov|dec)))gm", 1, false}, // 117
    {"monthname", R"gm((?:january|february|march|april|june|july|august|september|october|november|december|jan|feb|mar|apr|may|jun|jul|aug|sept?|oct|nov|dec))gm", 1, false}, // 118
    {"monthnameshort", R"gm((?:jan|feb|mar|apr|may|jun|jul|aug|sept?|oct|nov|dec))gm", 1, false}, // 119
    {"monthnamelong", R"gm((?:january|february|march|april|june|july|august|september|october|november|december))gm", 1, false}, // 120
    {"monthnamelocal", R"gm()gm", 1, false}, // 121
    {"monthnumber", R"gm((?:1[012]|0?[1-9]))gm", 1, false}, // 122
    {"day", R"gm((?:[12]\d|3[01]|0?[1-9]))gm", 1, false}, // 123
    {"dayname", R"gm((?:sunday|monday|tuesday|wednesday|thursday|friday|saturday|sun|mon|tue|wed|thu|fri|sat))gm", 1, false}, // 124
    {"daynameshort", R"gm((?:sun|mon|tue|wed|thu|fri|sat))gm", 1, false}, // 125
    {"daynamelong", R"gm((?:sunday|monday|tuesday|wednesday|thursday|friday|saturday))gm", 1, false}, // 126
    {"daynamelocal", R"gm()gm", 1, false}, // 127
    {"daynumber", R"gm((?:[12]\d|3[01]|0?[1-9]))gm", 1, false}, // 128
    {"dayofyear", R"gm((?:0(?:0[1-9]|[1-9]\d)|[12]\d\d|3(?:[0-5]\d|6[0-6])))gm", 1, false}, // 129
    {"year", R"gm((?:(?:1[89]|2[01])\d\d|\d\d))gm", 1, false}, // 130
    {"yearshort", R"gm((?:\d{2}))gm", 1, false}, // 131
    {"yearlong", R"gm((?:(?:1[89]|2[01])\d\d))gm", 1, false}, // 132
    {"hour", R"gm((?:[01]\d|2[0-4]|[1-9]))gm", 1, false}, // 133
    {"minute", R"gm((?:[0-5]\d))gm", 1, false}, // 134
    {"second", R"gm((?:[0-5]\d))gm", 1, false}, // 135
    {"CSVfield", R"gm((?>(?>"(?>""|\\"|[^"])*")|(?>'(?>''|\\'|[^'])*')|(?>[^"',\r\n]*?)))gm", 1, false}, // 136
    {"TABfield", R"gm((?>(?>"(?>""|\\"|[^"])*")|(?>'(?>''|\\'|[^'])*')|(?>[^\t\r\n]*?)))gm", 1, false}, // 137
    {"Pipefield", R"gm((?>(?>"(?>""|\\"|[^"])*")|(?>'(?>''|\\'|[^'])*')|(?>[^\|\r\n]*?)))gm", 1, false}, // 138
    {"Drive", R"gm((?:(?P<drive>(?:[a-z])):))gm", 1, false}, // 139
    {"Folder", R"gm((?:(?<=(?:\\))(?P<folder>(?:[^/\\:*?"|<>\x00-\x1f]+))(?=(?:\\))))gm", 1, false}, // 140
    {"Path", R"gm((?:(?:(?:(?:(?:(?P<drive>(?:[[:alpha:]]:)))))??)(?P<path>(?:(?:(?:(?:(?:\\(?:[^/\\:*?"|<>\x00-\x1f]+?))))+?)))(?=(?:\\))))gm", 1, false}, // 141
    {"UNCPath", R"gm((?:\\\\(?P<server>(?:(?:[^/\\:*?"|<>\x00-\x1f]+?)))\\(?P<share>(?:(?:[^/\\:*?"|<>\x00-\x1f]+?)))(?P<path>(?:(?:(?:(?:(?:\\(?:[^/\\:*?"|<>\x00-\x1f]+?))))+?)))(?=(?:\\))))gm", 1, false}, // 142
    {"Filename", R"gm(((?:(?<=(?:\\))(?P<filename>(?:(?:[^/\\:*?"|<>\x00-\x1f]+?)))(?=(?:[\r\n[:space:]\x0b\xCA])))))gm", 1, false}, // 143
    {"textstart", R"gm(\A)gm", 1, false}, // 144
    {"textend", R"gm(\Z)gm", 1, false}, // 145
    {"wordboundary", R"gm(\b)gm", 1, false}, // 146
    {"wordbreak", R"gm(\b)gm", 1, false}, // 147
    {"notwordboundary", R"gm(\B)gm", 1, false}, // 148
    {"linestart", R"gm(^)gm", 1, false}, // 149
    {"lineend", R"gm($)gm", 1, false}, // 150
    {"or", R"gm(|)gm", 1, false}, // 151
    {"not", R"gm()gm", 1, false}, // 152
    {"non", R"gm()gm", 1, false}, // 153
    {"anyexcept", R"gm()gm", 1, false}, // 154
    {"optional", R"gm()gm", 1, true}, // 155
    {"zeroorone", R"gm()gm", 1, true}, // 156
    {"zeroormore", R"gm()gm", 1, true}, // 157
    {"oneormore", R"gm()gm", 1, true}, // 158
    {"twoormore", R"gm()gm", 1, true}, // 159
    {"many", R"gm()gm", 1, true}, // 160
    {"longest", R"gm()gm", 1, true}, // 161
    {"shortest", R"gm()gm", 1, true}, // 162
    {"more", R"gm()gm", 1, true}, // 163
    {"to", R"gm()gm", 1, true}, // 164
    {"capture", R"gm()gm", 1, false}, // 165
    {"mustBeginWith", R"gm()gm", 1, false}, // 166
    {"mustStartWith", R"gm()gm", 1, false}, // 167
    {"mustEndWith", R"gm()gm", 1, false}, // 168
    {"mustNotBeginWith", R"gm()gm", 1, false}, // 169
    {"mustNotStartWith", R"gm()gm", 1, false}, // 170
    {"mustNotEndWith", R"gm()gm", 1, false}, // 171
    {"atomic", R"gm()gm", 1, false}, // 172
    {"ascii", R"gm()gm", 1, false}, // 173
    {"asc", R"gm()gm", 1, false}, // 174
    {"ebcdic", R"gm()gm", 1, false}, // 175
    {"as", R"gm()gm", 1, false}, // 176
}};
// clang-format on

} // namespace scribane::jobmodel
