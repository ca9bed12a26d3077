/*
 * Converts whole strings between UTF-16 and a Windows code page, giving nothing if the system
 * reports a failure. Both directions first check that the system has the page, then call its
 * converter twice: once to measure the result, once to fill a buffer of that length. Encoding also
 * decodes its own result, so a change to the decoder affects both directions.
 */
#include "documents/codec/CodePages.h"

#include <windows.h>

namespace {

// The code pages whose converters take no flags (ISO-2022, GB18030): the call fails otherwise.
bool takesNoFlags(unsigned codePage)
{
    return (codePage >= 50220 && codePage <= 50229) || codePage == 54936
        || (codePage >= 57002 && codePage <= 57011);
}

std::optional<std::u16string> decoded(unsigned codePage, std::string_view bytes)
{
    // The system call rejects a length of zero, so without this an empty text would look like a
    // failure.
    if (bytes.empty())
        return std::u16string();
    // With the flag, an invalid byte sequence makes the call return 0 instead of being replaced or
    // dropped.
    const DWORD flags = takesNoFlags(codePage) ? 0 : MB_ERR_INVALID_CHARS;
    const int size = int(bytes.size());
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::u16string text(size_t(length), u'\0');
    if (MultiByteToWideChar(
            codePage, flags, bytes.data(), size, reinterpret_cast<wchar_t *>(text.data()), length)
        != length)
        return std::nullopt;
    return text;
}

std::optional<std::string> encoded(unsigned codePage, std::u16string_view text)
{
    if (text.empty())
        return std::string();
    const bool plain = takesNoFlags(codePage);
    const DWORD flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
    const auto *units = reinterpret_cast<const wchar_t *>(text.data());
    const int size = int(text.size());
    BOOL defaultUsed = FALSE;
    // Pages that take no flags get no pointer here, so defaultUsed stays FALSE for them and only
    // the comparison in fromUtf16 can reveal a substitution.
    BOOL *const usedDefault = plain ? nullptr : &defaultUsed;
    const int length
        = WideCharToMultiByte(codePage, flags, units, size, nullptr, 0, nullptr, usedDefault);
    if (length <= 0 || defaultUsed)
        return std::nullopt;
    std::string bytes(size_t(length), '\0');
    if (WideCharToMultiByte(
            codePage, flags, units, size, bytes.data(), length, nullptr, usedDefault)
            != length
        || defaultUsed)
        return std::nullopt;
    return bytes;
}

} // namespace

bool CodePages::available(const Name &name)
{
    // The conversion calls would take 0 as the system's own ANSI page, so it is ruled out first.
    return name.windows != 0 && IsValidCodePage(name.windows);
}

std::optional<std::u16string> CodePages::toUtf16(const Name &name, std::string_view bytes)
{
    if (!available(name))
        return std::nullopt;
    return decoded(name.windows, bytes);
}

std::optional<std::string> CodePages::fromUtf16(const Name &name, std::u16string_view text)
{
    if (!available(name))
        return std::nullopt;
    // A character with no bytes of its own may come out as a stand-in where no flag can say
    // so: what the bytes read back as tells.
    std::optional<std::string> bytes = encoded(name.windows, text);
    // If a character came out as "?", it reads back as "?" and differs from the text; bytes that
    // fail to decode compare unequal too.
    if (!bytes || decoded(name.windows, *bytes) != std::u16string(text))
        return std::nullopt;
    return bytes;
}
