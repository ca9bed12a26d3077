#include "documents/codec/CodePages.h"

#include <bit>
#include <cerrno>
#include <iconv.h>

namespace {

// The host's own UTF-16, so no byte is swapped and no mark is written.
constexpr const char *NativeUtf16
    = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    { }
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != iconv_t(-1); }

    // All of `in` converted and the converter's state closed (so ISO-2022-JP ends in ASCII), or
    // nothing at the first sequence that has no counterpart or is cut off.
    template<typename Out> std::optional<Out> convert(const char *in, size_t size)
    {
        using Unit = typename Out::value_type;
        Out out;
        out.resize(2 * size / sizeof(Unit) + 16);
        size_t done = 0;
        char *inAt = const_cast<char *>(in);
        size_t inLeft = size;
        // A call without input closes the state, after all the input is in.
        for (bool closed = false; !closed;) {
            char *outAt = reinterpret_cast<char *>(out.data()) + done;
            size_t outLeft = out.size() * sizeof(Unit) - done;
            const bool closing = inLeft == 0;
            const size_t result = closing ? iconv(m_cd, nullptr, nullptr, &outAt, &outLeft)
                                          : iconv(m_cd, &inAt, &inLeft, &outAt, &outLeft);
            done = size_t(outAt - reinterpret_cast<char *>(out.data()));
            if (result == size_t(-1)) {
                if (errno != E2BIG)
                    return std::nullopt;
                out.resize(out.size() * 2);
                continue;
            }
            closed = closing;
        }
        out.resize(done / sizeof(Unit));
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

bool CodePages::available(const Name &name)
{
#ifdef __GLIBC__
    // glibc's converters hold every code page the program names; opening each to make sure
    // loaded 36 modules at start-up, 2 ms.
    static_cast<void>(name);
    return true;
#else
    return Converter(NativeUtf16, name.iconv).valid();
#endif
}

std::optional<std::u16string> CodePages::toUtf16(const Name &name, std::string_view bytes)
{
    Converter converter(NativeUtf16, name.iconv);
    if (!converter.valid())
        return std::nullopt;
    return converter.convert<std::u16string>(bytes.data(), bytes.size());
}

std::optional<std::string> CodePages::fromUtf16(const Name &name, std::u16string_view text)
{
    Converter converter(name.iconv, NativeUtf16);
    if (!converter.valid())
        return std::nullopt;
    return converter.convert<std::string>(
        reinterpret_cast<const char *>(text.data()), text.size() * sizeof(char16_t));
}
