/*
 * Turns the input file into a flow of plain bytes, decompressing where needed. Raw bytes collect
 * in one buffer, whose part from rawBeg to rawEnd is still unread. The first bytes there pick the
 * format; after that the decoders take their input from this part, while a plain file is copied
 * out of it and then read straight into the caller's memory. A stream has to be opened before it
 * is read and closed last. The first error stored ends the reading: later reads return 0.
 */
#include "input.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "alloc.h"

// At most one member is in use: z for gzip, bz for bzip2, and xz for both xz and lzma, since
// liblzma drives both through one stream type. StartCodec resets the member again for each further
// stream in the file.
struct InputCodec {
    z_stream z;
    bz_stream bz;
    lzma_stream xz;
};

namespace {

// 256 KiB: the size of raw, and so the upper limit for the k given to EnsureRaw. It also fits the
// 32-bit input counts of zlib and bzip2.
constexpr size_t kRawCap = 1 << 18;

// An empty first byte is what marks a stream as healthy. vsnprintf cuts a long message to fit the
// field and still ends it with a zero.
void SetError(InputStream *in, const char *fmt, ...) {
    if (in->error[0]) return; // the first fault is the one to report
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(in->error, sizeof in->error, fmt, ap);
    va_end(ap);
}

// fread fills the whole request unless the file ends or fails, also on a pipe.
size_t ReadFile(InputStream *in, void *dst, size_t cap) {
    size_t got = fread(dst, 1, cap, in->file);
    if (got < cap) {
        if (ferror(in->file)) SetError(in, "read error (%s)", strerror(errno));
        // Set after a read error too, so that the loop in EnsureRaw stops instead of trying again.
        in->fileEof = true;
    }
    return got;
}

// Makes at least k unread bytes available in raw, unless the file ends first.
void EnsureRaw(InputStream *in, size_t k) {
    while (in->rawEnd - in->rawBeg < k && !in->fileEof) {
        // Moves the unread bytes to the front so the read below has room behind them. With rawBeg
        // 100 and rawEnd 130, the 30 bytes go to offset 0 and up to kRawCap - 30 new ones follow.
        if (in->rawBeg > 0) {
            memmove(in->raw, in->raw + in->rawBeg, in->rawEnd - in->rawBeg);
            in->rawEnd -= in->rawBeg;
            in->rawBeg = 0;
        }
        in->rawEnd += ReadFile(in, in->raw + in->rawEnd, kRawCap - in->rawEnd);
    }
}

bool RawStartsWith(const InputStream *in, const char *magic, size_t len) {
    // The length test comes first, so a file shorter than the magic cannot match on bytes beyond
    // rawEnd.
    return in->rawEnd - in->rawBeg >= len && memcmp(in->raw + in->rawBeg, magic, len) == 0;
}

// Each format recognised by the bytes that every stream of it starts with.
struct Magic {
    InputFormat format;
    const char *bytes;
    size_t len;
};
// Lengths are stored because some magics contain zero bytes, where strlen would stop early. The xz
// string is split after \xfd since the 7 behind it would otherwise be read as part of the hex
// escape.
const Magic kMagics[] = {
    {InputFormat::Gzip, "\x1f\x8b", 2},
    {InputFormat::Bzip2, "BZh", 3},
    {InputFormat::Xz,
     "\xfd"
     "7zXZ\0",
     6},
    // The usual properties byte and the low bytes of the dictionary size.
    {InputFormat::Lzma, "\x5d\0\0", 3},
};

const Magic *MagicOf(InputFormat f) {
    for (const Magic &m : kMagics)
        if (m.format == f) return &m;
    return nullptr;
}

// After the end of one compressed stream: another stream of the same format
// may follow (as concatenated gzip members or parallel bzip2 output do);
// anything else is not part of the file's formula.
bool AnotherStreamFollows(InputStream *in) {
    // Not null here: only the decoder cases lead to this call, and each of their formats has an
    // entry in kMagics.
    const Magic *m = MagicOf(in->format);
    if (in->format == InputFormat::Xz) { // xz streams may be followed by zero padding
        for (EnsureRaw(in, 1); in->rawBeg < in->rawEnd && in->raw[in->rawBeg] == 0;
             EnsureRaw(in, 1))
            in->rawBeg++;
    }
    // The next magic may straddle the end of the buffered bytes, so it is pulled in whole before
    // the comparison.
    EnsureRaw(in, m->len);
    if (in->rawBeg == in->rawEnd) return false;
    if (RawStartsWith(in, m->bytes, m->len)) return true;
    SetError(in, "unexpected data after the end of the %s stream", InputFormatName(in->format));
    return false;
}

void StartCodec(InputStream *in) {
    InputCodec *c = in->codec;
    switch (in->format) {
    case InputFormat::Gzip:
        c->z = z_stream{};
        // 15 allows the largest window, 32 KiB, so members made with a smaller one decode as well.
        if (inflateInit2(&c->z, 15 + 16) != Z_OK) OutOfMemory(); // 16: gzip wrapper only
        break;
    case InputFormat::Bzip2:
        c->bz = bz_stream{};
        if (BZ2_bzDecompressInit(&c->bz, 0, 0) != BZ_OK) OutOfMemory();
        break;
    case InputFormat::Xz:
        c->xz = LZMA_STREAM_INIT;
        // UINT64_MAX lifts the memory limit. With flags 0 the decoder stops at the end of each
        // stream, which leaves padding and further streams to AnotherStreamFollows.
        if (lzma_stream_decoder(&c->xz, UINT64_MAX, 0) != LZMA_OK) OutOfMemory();
        break;
    case InputFormat::Lzma:
        c->xz = LZMA_STREAM_INIT;
        if (lzma_alone_decoder(&c->xz, UINT64_MAX) != LZMA_OK) OutOfMemory();
        break;
    case InputFormat::Plain:
        break;
    }
}

void EndCodec(InputStream *in) {
    InputCodec *c = in->codec;
    switch (in->format) {
    case InputFormat::Gzip:
        inflateEnd(&c->z);
        break;
    case InputFormat::Bzip2:
        BZ2_bzDecompressEnd(&c->bz);
        break;
    case InputFormat::Xz:
    case InputFormat::Lzma:
        lzma_end(&c->xz);
        break;
    case InputFormat::Plain:
        break;
    }
}

// A stream ended; go on with the next one if the file holds one.
void OnStreamEnd(InputStream *in) {
    if (AnotherStreamFollows(in)) {
        // Must run before StartCodec, which overwrites the library's struct and would lose the
        // memory it points to.
        EndCodec(in);
        StartCodec(in);
        return;
    }
    // When foreign bytes followed, the stored error ends the read loop instead, and the end does
    // not count as proper.
    if (!in->error[0]) in->streamEnd = true;
}

void Corrupt(InputStream *in, const char *what) {
    SetError(in, "corrupt %s data (%s)", InputFormatName(in->format), what);
}

// One call of the decoder on the unread raw bytes into dst. Returns the
// bytes produced; *consumed tells how many raw bytes it took.
size_t DecodeStep(InputStream *in, char *dst, size_t cap, size_t *consumed) {
    InputCodec *c = in->codec;
    uint8_t *src = in->raw + in->rawBeg;
    const size_t avail = in->rawEnd - in->rawBeg; // at most kRawCap
    // The output counts of zlib and bzip2 are 32 bits wide; the loop in ReadInputStream serves a
    // larger request over several calls.
    if (cap > UINT_MAX) cap = UINT_MAX;
    size_t produced = 0;
    switch (in->format) {
    case InputFormat::Gzip: {
        z_stream *z = &c->z;
        z->next_in = src;
        z->avail_in = uInt(avail);
        z->next_out = reinterpret_cast<Bytef *>(dst);
        z->avail_out = uInt(cap);
        // Z_BUF_ERROR, meaning no progress was possible, passes without an error here;
        // ReadInputStream judges whether more input can still come.
        int ret = inflate(z, Z_NO_FLUSH);
        *consumed = avail - z->avail_in;
        produced = cap - z->avail_out;
        // Has to precede OnStreamEnd, which looks for the next magic from rawBeg on and may shift
        // the buffer.
        in->rawBeg += *consumed;
        if (ret == Z_STREAM_END)
            OnStreamEnd(in);
        else if (ret == Z_MEM_ERROR)
            OutOfMemory();
        else if (ret == Z_DATA_ERROR || ret == Z_NEED_DICT || ret == Z_STREAM_ERROR)
            Corrupt(in, z->msg ? z->msg : "invalid data");
        break;
    }
    case InputFormat::Bzip2: {
        bz_stream *bz = &c->bz;
        bz->next_in = reinterpret_cast<char *>(src);
        bz->avail_in = unsigned(avail);
        bz->next_out = dst;
        bz->avail_out = unsigned(cap);
        int ret = BZ2_bzDecompress(bz);
        *consumed = avail - bz->avail_in;
        produced = cap - bz->avail_out;
        in->rawBeg += *consumed;
        if (ret == BZ_STREAM_END)
            OnStreamEnd(in);
        else if (ret == BZ_MEM_ERROR)
            OutOfMemory();
        else if (ret == BZ_DATA_ERROR_MAGIC)
            Corrupt(in, "bad stream header");
        else if (ret != BZ_OK)
            Corrupt(in, "data integrity check failed");
        break;
    }
    case InputFormat::Xz:
    case InputFormat::Lzma: {
        lzma_stream *s = &c->xz;
        s->next_in = src;
        s->avail_in = avail;
        s->next_out = reinterpret_cast<uint8_t *>(dst);
        s->avail_out = cap;
        // True only once the file has ended and its buffered bytes are used up. LZMA_FINISH then
        // says that no input will follow, so LZMA_BUF_ERROR means a cut stream; before that it is
        // tolerated.
        const bool last = in->fileEof && avail == 0;
        lzma_ret ret = lzma_code(s, last ? LZMA_FINISH : LZMA_RUN);
        *consumed = avail - s->avail_in;
        produced = cap - s->avail_out;
        in->rawBeg += *consumed;
        if (ret == LZMA_STREAM_END)
            OnStreamEnd(in);
        else if (ret == LZMA_MEM_ERROR || ret == LZMA_MEMLIMIT_ERROR)
            OutOfMemory();
        else if (ret == LZMA_BUF_ERROR && last)
            SetError(in, "truncated %s data: the file ends inside the compressed stream",
                     InputFormatName(in->format));
        else if (ret == LZMA_FORMAT_ERROR)
            Corrupt(in, "bad stream header");
        else if (ret == LZMA_OPTIONS_ERROR)
            Corrupt(in, "unsupported compression options");
        else if (ret != LZMA_OK && ret != LZMA_BUF_ERROR)
            Corrupt(in, "data integrity check failed");
        break;
    }
    case InputFormat::Plain:
        break;
    }
    return produced;
}

size_t ReadPlain(InputStream *in, char *dst, size_t cap) {
    if (in->rawBeg < in->rawEnd) { // the bytes read to recognise the format
        size_t n = in->rawEnd - in->rawBeg < cap ? in->rawEnd - in->rawBeg : cap;
        memcpy(dst, in->raw + in->rawBeg, n);
        in->rawBeg += n;
        return n;
    }
    // With the buffered bytes gone, data goes directly into dst without a detour through raw.
    return in->fileEof ? 0 : ReadFile(in, dst, cap);
}

} // namespace

const char *InputFormatName(InputFormat f) {
    switch (f) {
    case InputFormat::Gzip:
        return "gzip";
    case InputFormat::Bzip2:
        return "bzip2";
    case InputFormat::Xz:
        return "xz";
    case InputFormat::Lzma:
        return "lzma";
    case InputFormat::Plain:
        break;
    }
    return "plain";
}

bool OpenInputStream(InputStream *in, FILE *file) {
    *in = InputStream{};
    in->file = file;
    in->raw = static_cast<uint8_t *>(XMalloc(kRawCap));
    EnsureRaw(in, kRawCap);
    // raw stays allocated on this path until CloseInputStream frees it; codec is still null then.
    if (in->error[0]) return false;
    for (const Magic &m : kMagics)
        if (RawStartsWith(in, m.bytes, m.len)) in->format = m.format;
    if (in->format != InputFormat::Plain) {
        in->codec = static_cast<InputCodec *>(XCalloc(1, sizeof(InputCodec)));
        StartCodec(in);
    }
    return true;
}

size_t ReadInputStream(InputStream *in, char *dst, size_t cap) {
    if (in->error[0]) return 0;
    if (in->format == InputFormat::Plain) return ReadPlain(in, dst, cap);
    size_t out = 0;
    while (out < cap && !in->streamEnd && !in->error[0]) {
        // Input may be cut at any byte, as the decoder keeps its state between calls. After the
        // file's end it is still called with no input, to hand over output it holds back or to
        // show that the stream was cut.
        if (in->rawBeg == in->rawEnd) EnsureRaw(in, 1);
        if (in->error[0]) break;
        size_t consumed = 0;
        size_t produced = DecodeStep(in, dst + out, cap - out, &consumed);
        out += produced;
        // No progress with the whole file consumed: the stream was cut short.
        if (!produced && !consumed && !in->streamEnd && in->fileEof && in->rawBeg == in->rawEnd)
            SetError(in, "truncated %s data: the file ends inside the compressed stream",
                     InputFormatName(in->format));
    }
    // Bytes decoded in this call before a fault are dropped, so the caller gets either data or the
    // error.
    return in->error[0] ? 0 : out;
}

void CloseInputStream(InputStream *in) {
    if (in->codec) {
        EndCodec(in);
        free(in->codec);
    }
    free(in->raw);
    // With both pointers cleared, a second close does nothing.
    in->codec = nullptr;
    in->raw = nullptr;
}
