// libxml2's encoder for windows-1252, made from our own code page tables. A libxml2 built
// without iconv (the Windows build) knows no windows-1252 at all, and one built with it maps
// the five bytes the code page leaves undefined to errors; with this handler in place a file
// declared windows-1252 reads and writes the same bytes on every platform, as the rest of the
// converters see them.
#include <mutex>

#include <libxml/encoding.h>

#include "base/cp1252.h"
#include "xml/document_internal.h"

namespace qv::xml::detail {

namespace {

constexpr int kTranscodingFailed = -2;
constexpr int kIncompleteInput = -3;

// libxml2 calls an encoder once without input, to start it: nothing to do then. Also catches
// a call without buffers. `result` is what to return in either case.
bool noInput(const unsigned char* out, int* outlen, const unsigned char* in, int* inlen, int& result) {
    if (!out || !outlen || !inlen) {
        result = -1;
        return true;
    }
    if (!in) {
        *outlen = 0;
        *inlen = 0;
        result = 0;
        return true;
    }
    return false;
}

// Windows-1252 bytes to UTF-8, as far as the output has room.
int cp1252ToUtf8Chunk(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    if (int result = 0; noInput(out, outlen, in, inlen, result)) return result;
    unsigned char* o = out;
    unsigned char* const outEnd = out + *outlen;
    const unsigned char* i = in;
    const unsigned char* const inEnd = in + *inlen;
    for (; i < inEnd; ++i) {
        const char32_t cp = cp1252CodePoint(*i);
        const int need = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
        if (outEnd - o < need) break;
        if (need == 1) {
            *o++ = static_cast<unsigned char>(cp);
        } else if (need == 2) {
            *o++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    }
    *outlen = static_cast<int>(o - out);
    *inlen = static_cast<int>(i - in);
    return *outlen;
}

// UTF-8 (always well-formed: libxml2's own text) to Windows-1252. A character the code page
// lacks stops the chunk with "transcoding failed" in front of it, and libxml2 writes it as a
// character reference; a sequence cut by the chunk's end waits for the next chunk.
int utf8ToCp1252Chunk(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    if (int result = 0; noInput(out, outlen, in, inlen, result)) return result;
    unsigned char* o = out;
    unsigned char* const outEnd = out + *outlen;
    const unsigned char* i = in;
    const unsigned char* const inEnd = in + *inlen;
    int status = 0;
    while (i < inEnd && o < outEnd) {
        const unsigned char lead = *i;
        const int len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                      : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0) {
            status = kTranscodingFailed;
            break;
        }
        if (inEnd - i < len) {
            status = kIncompleteInput;
            break;
        }
        const std::string one = utf8ToCp1252(std::string_view(reinterpret_cast<const char*>(i), len));
        // A character that has no byte of its own comes back as "?" (and a real "?" is ASCII).
        if (len > 1 && one == "?") {
            status = kTranscodingFailed;
            break;
        }
        if (one.size() != 1) {
            status = kTranscodingFailed;
            break;
        }
        *o++ = static_cast<unsigned char>(one[0]);
        i += len;
    }
    *outlen = static_cast<int>(o - out);
    *inlen = static_cast<int>(i - in);
    return status == kTranscodingFailed ? status : *outlen;
}

}  // namespace

void registerEncodings() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlCharEncodingHandlerPtr handler =
            xmlNewCharEncodingHandler("WINDOWS-1252", cp1252ToUtf8Chunk, utf8ToCp1252Chunk);
        if (!handler) return;
        // xmlNewCharEncodingHandler has registered it already; the other names lead to it.
        for (const char* alias : {"CP1252", "WINDOWS1252", "MS-ANSI"})
            xmlAddEncodingAlias("WINDOWS-1252", alias);
        // ISO-8859-1 under the other names that iconv knows it by (a file made by a database or
        // a script may say "latin1"): without iconv libxml2 knows none of them, and the same file
        // would read on Linux and be refused on Windows. They lead to libxml2's own encoder,
        // which reads and writes the same bytes as iconv's.
        for (const char* alias :
             {"ISO_8859-1", "ISO8859-1", "ISO88591", "LATIN1", "L1", "IBM819", "CP819", "CSISOLATIN1", "ISO-IR-100"})
            xmlAddEncodingAlias("ISO-8859-1", alias);
    });
}

}  // namespace qv::xml::detail
