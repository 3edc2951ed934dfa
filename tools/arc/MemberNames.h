#pragma once

#include <string>

// Member names are stored in archives as code-page-932 text, which is what
// the engine's readers decode; names on the disk are UTF-8. These convert a
// whole name either way and refuse, with the reason, a name that has no
// form in the other encoding (rather than storing bytes that no reader
// would find, or writing mojibake).
bool memberNameToUtf8(const std::string& cp932, std::string& utf8, std::string& error);
bool utf8ToMemberName(const std::string& utf8, std::string& cp932, std::string& error);
