#pragma once

#include <optional>
#include <string>
#include <string_view>

// Converting between UTF-16 and a legacy code page through the system's own converters: glibc's
// iconv, or Windows' code pages (MultiByteToWideChar). Plain C++, so that each way is built and
// tried alone. A conversion gives nothing where a byte sequence is no character of the code page
// or a character has no bytes in it, never a replacement character.
namespace CodePages {

// A code page as each system names it: iconv's name, and Windows' number (0 where Windows has
// none).
struct Name
{
    const char *iconv;
    unsigned windows;
};

// Whether this system converts `name` at all.
bool available(const Name &name);

std::optional<std::u16string> toUtf16(const Name &name, std::string_view bytes);
std::optional<std::string> fromUtf16(const Name &name, std::u16string_view text);

} // namespace CodePages
