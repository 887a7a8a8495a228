// The input bytes: a plain file or pipe read as it is, or a compressed stream
// (gzip, bzip2, xz, lzma) recognised by its magic bytes, never by its name,
// and decompressed into the reader's buffer as the reader asks for more.
#include "input.h"

#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The kind is fixed once, by detect in input_open, and from then on picks the branch in every
// switch here. Plain covers whatever matches no magic, an empty input included.
enum class Kind { plain, gzip, bzip2, xz, lzma };

// One MiB: large enough to keep system calls few, small enough that the unread count fits the
// 32-bit avail_in of zlib and bzip2, to which decode_step casts it.
constexpr size_t kRawSize = size_t{1} << 20;

const char *kind_name(Kind k) {
    switch (k) {
    case Kind::gzip:
        return "gzip";
    case Kind::bzip2:
        return "bzip2";
    case Kind::xz:
        return "xz";
    case Kind::lzma:
        return "lzma";
    default:
        return "plain";
    }
}

} // namespace

// State of one open input. The unread bytes are raw[raw_pos, raw_len); decoders advance raw_pos
// and read_raw alone adds bytes. raw_eof says the file has no more bytes, stream_end that the
// decompressed data is complete; the first can be true long before the second.
struct InputStream {
    int fd = -1;
    // Stays false for standard input, which input_close must leave open.
    bool own_fd = false;
    Kind kind = Kind::plain;
    // Stays -1 unless the input is a plain regular file: a pipe has no size to report, and the
    // size of a compressed file says little about the text it yields.
    int64_t size_hint = -1;
    // Bytes read from the file and not yet handed on (or decompressed).
    unsigned char *raw = nullptr;
    size_t raw_len = 0;
    size_t raw_pos = 0;
    bool raw_eof = false;
    bool stream_end = false; // the compressed data ended where it should
    // True only between a successful init and its matching end call, so close_decoder may be
    // called at any time, even twice or after a failed init.
    bool decoder_open = false;
    // A non-empty text also marks the stream as failed for good: input_read then returns -1
    // without touching the file or the decoder.
    char error[200] = {};
    z_stream z{};
    bz_stream bz{};
    lzma_stream xz = LZMA_STREAM_INIT;
};

namespace {

// Copies the text into the stream, so it outlives the decoder or errno state it came from. The
// detail may be null, as zlib's msg can be.
void set_error(InputStream *in, const char *what, const char *detail = nullptr) {
    if (detail && *detail)
        std::snprintf(in->error, sizeof in->error, "%s (%s)", what, detail);
    else
        std::snprintf(in->error, sizeof in->error, "%s", what);
}

// Appends what the file has to the raw buffer after its unread bytes.
// Returns false on a read error.
bool read_raw(InputStream *in) {
    if (in->raw_pos > 0) {
        // The regions may overlap, hence memmove. Little is ever moved: callers come with raw_pos
        // at 0, with nothing unread, or with at most three bytes left after a member's end.
        std::memmove(in->raw, in->raw + in->raw_pos, in->raw_len - in->raw_pos);
        in->raw_len -= in->raw_pos;
        in->raw_pos = 0;
    }
    // Repeats only after an interrupted call; one successful read is enough, so a slow pipe is not
    // waited on until the buffer fills. The condition also keeps the requested count above zero,
    // so that a result of 0 can only mean end of file.
    while (in->raw_len < kRawSize) {
        ssize_t n = read(in->fd, in->raw + in->raw_len, kRawSize - in->raw_len);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            set_error(in, "read error", std::strerror(errno));
            return false;
        }
        if (n == 0) {
            in->raw_eof = true;
            return true;
        }
        in->raw_len += static_cast<size_t>(n);
        return true;
    }
    return true;
}

size_t raw_left(const InputStream *in) {
    return in->raw_len - in->raw_pos;
}

// Compares by length, not as a C string, since some of the magics contain zero bytes. Too few
// unread bytes count as no match.
bool starts_with(const InputStream *in, const char *magic, size_t n) {
    return raw_left(in) >= n && std::memcmp(in->raw + in->raw_pos, magic, n) == 0;
}

Kind detect(const InputStream *in) {
    if (starts_with(in, "\x1f\x8b", 2)) return Kind::gzip;
    // The fourth byte is the block size digit of the bzip2 header; checking it as well makes a
    // chance match with plain text less likely.
    if (starts_with(in, "BZh", 3) && raw_left(in) >= 4 && in->raw[in->raw_pos + 3] >= '1' &&
        in->raw[in->raw_pos + 3] <= '9')
        return Kind::bzip2;
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the 7 would become part of the escape.
    if (starts_with(in,
                    "\xfd"
                    "7zXZ\0",
                    6))
        return Kind::xz;
    // The legacy lzma header has no magic; its usual first bytes (the
    // default properties byte and a small dictionary size) never begin a
    // DIMACS file.
    if (starts_with(in, "\x5d\0\0", 3)) return Kind::lzma;
    return Kind::plain;
}

// Relies on kind still being the one the decoder was opened with, as it selects the library's end
// function.
void close_decoder(InputStream *in) {
    if (!in->decoder_open) return;
    switch (in->kind) {
    case Kind::gzip:
        inflateEnd(&in->z);
        break;
    case Kind::bzip2:
        BZ2_bzDecompressEnd(&in->bz);
        break;
    case Kind::xz:
    case Kind::lzma:
        lzma_end(&in->xz);
        break;
    default:
        break;
    }
    in->decoder_open = false;
}

// Starts a fresh decoder for in->kind, at opening and again for each further gzip or bzip2 member.
// On failure the error is set and decoder_open stays false, so no end call follows.
bool open_decoder(InputStream *in) {
    bool ok = false;
    switch (in->kind) {
    case Kind::gzip:
        in->z = z_stream{};
        // 15 is the largest window, 32 KiB, which any gzip file can be read with; adding 16 makes
        // zlib expect the gzip wrapper and check its trailer.
        ok = inflateInit2(&in->z, 15 + 16) == Z_OK;
        break;
    case Kind::bzip2:
        in->bz = bz_stream{};
        ok = BZ2_bzDecompressInit(&in->bz, 0, 0) == BZ_OK;
        break;
    case Kind::xz:
        in->xz = LZMA_STREAM_INIT;
        // UINT64_MAX sets no practical memory limit. With LZMA_CONCATENATED the library itself
        // goes on from one xz stream to the next, so decode_step needs no member handling for xz.
        ok = lzma_stream_decoder(&in->xz, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
        break;
    case Kind::lzma:
        in->xz = LZMA_STREAM_INIT;
        ok = lzma_alone_decoder(&in->xz, UINT64_MAX) == LZMA_OK;
        break;
    default:
        break;
    }
    if (!ok) set_error(in, "not enough memory to decompress");
    in->decoder_open = ok;
    return ok;
}

// One decoder step from the raw buffer into out. Returns the bytes made, or
// -1 with the error set. Sets stream_end when the stream (or the last of
// concatenated gzip or bzip2 members) is complete.
int64_t decode_step(InputStream *in, unsigned char *out, size_t cap) {
    const unsigned char *src = in->raw + in->raw_pos;
    size_t avail = raw_left(in);
    size_t made = 0;
    size_t used = 0;
    bool member_end = false;
    switch (in->kind) {
    case Kind::gzip: {
        in->z.next_in = const_cast<unsigned char *>(src);
        in->z.avail_in = static_cast<uInt>(avail);
        in->z.next_out = out;
        in->z.avail_out = static_cast<uInt>(cap);
        // Z_BUF_ERROR is deliberately not among the failures below: it only means no progress was
        // possible, and input_read decides whether more input can come or the data is truncated.
        int rc = inflate(&in->z, Z_NO_FLUSH);
        made = cap - in->z.avail_out;
        used = avail - in->z.avail_in;
        if (rc == Z_STREAM_END)
            member_end = true;
        else if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) {
            set_error(in, "the gzip data is corrupt", in->z.msg);
            return -1;
        } else if (rc == Z_MEM_ERROR) {
            set_error(in, "not enough memory to decompress");
            return -1;
        }
        break;
    }
    case Kind::bzip2: {
        in->bz.next_in = reinterpret_cast<char *>(const_cast<unsigned char *>(src));
        in->bz.avail_in = static_cast<unsigned>(avail);
        in->bz.next_out = reinterpret_cast<char *>(out);
        in->bz.avail_out = static_cast<unsigned>(cap);
        int rc = BZ2_bzDecompress(&in->bz);
        made = cap - in->bz.avail_out;
        used = avail - in->bz.avail_in;
        if (rc == BZ_STREAM_END)
            member_end = true;
        else if (rc == BZ_MEM_ERROR) {
            set_error(in, "not enough memory to decompress");
            return -1;
        } else if (rc != BZ_OK) {
            set_error(in, "the bzip2 data is corrupt");
            return -1;
        }
        break;
    }
    case Kind::xz:
    case Kind::lzma: {
        in->xz.next_in = src;
        in->xz.avail_in = avail;
        in->xz.next_out = out;
        in->xz.avail_out = cap;
        // A concatenated xz decoder reports its end only under LZMA_FINISH, since until the file
        // ends another stream could follow. Hence the switch once raw_eof is set.
        lzma_ret rc = lzma_code(&in->xz, in->raw_eof ? LZMA_FINISH : LZMA_RUN);
        made = cap - in->xz.avail_out;
        used = avail - in->xz.avail_in;
        if (rc == LZMA_STREAM_END) {
            in->stream_end = true;
        } else if (rc == LZMA_MEM_ERROR || rc == LZMA_MEMLIMIT_ERROR) {
            set_error(in, "not enough memory to decompress");
            return -1;
        } else if (rc == LZMA_BUF_ERROR) {
            set_error(in, in->kind == Kind::xz ? "the xz data is truncated"
                                               : "the lzma data is truncated");
            return -1;
        } else if (rc != LZMA_OK) {
            set_error(in,
                      in->kind == Kind::xz ? "the xz data is corrupt" : "the lzma data is corrupt");
            return -1;
        }
        break;
    }
    default:
        break;
    }
    // Must come before the member check, which looks at the bytes after the finished member and
    // may shift the buffer through read_raw.
    in->raw_pos += used;
    if (member_end) {
        // Another member may follow (concatenated files); anything else
        // after the end of the stream is an error.
        close_decoder(in);
        // Four bytes are what detect needs for bzip2. If none are left after this, the file has
        // ended, because a successful read_raw either adds bytes or sets raw_eof.
        if (raw_left(in) < 4 && !in->raw_eof && !read_raw(in)) return -1;
        if (raw_left(in) == 0) {
            in->stream_end = true;
        } else if (detect(in) == in->kind) {
            // The new member starts with the next step; this one still returns what the old member
            // made, which may be 0 bytes.
            if (!open_decoder(in)) return -1;
        } else {
            char what[80];
            std::snprintf(what, sizeof what, "unexpected bytes after the %s data",
                          kind_name(in->kind));
            set_error(in, what);
            return -1;
        }
    }
    return static_cast<int64_t>(made);
}

} // namespace

// Returns nullptr when the file cannot be opened, is a directory, or memory for the stream or its
// buffer is lacking. A read or decoder failure after that gives a stream with its error set
// instead, so a non-null result alone does not mean success.
InputStream *input_open(const char *file_name) {
    auto *in = new (std::nothrow) InputStream;
    if (!in) return nullptr;
    if (std::strcmp(file_name, "-") == 0) {
        in->fd = 0;
    } else {
        in->fd = open(file_name, O_RDONLY);
        in->own_fd = true;
    }
    struct stat st;
    // Opening a directory read-only succeeds on POSIX systems, so it has to be refused here by its
    // mode.
    if (in->fd < 0 || fstat(in->fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        input_close(in);
        return nullptr;
    }
    in->raw = static_cast<unsigned char *>(std::malloc(kRawSize));
    if (!in->raw) {
        input_close(in);
        return nullptr;
    }
    // Enough bytes to see the magic, even from a pipe that delivers few at once.
    while (in->raw_len < 6 && !in->raw_eof && read_raw(in)) {
    }
    if (in->error[0]) return in;
    in->kind = detect(in);
    if (in->kind == Kind::plain) {
        if (S_ISREG(st.st_mode)) in->size_hint = st.st_size;
    } else {
        // The result can be ignored: a failure has set the error, which the first input_read
        // reports.
        open_decoder(in);
    }
    return in;
}

// Returns the number of bytes stored, 0 at the end of the data, or -1 with the error set. Fewer
// than cap bytes does not mean the end.
int64_t input_read(InputStream *in, unsigned char *dst, size_t cap) {
    if (in->error[0]) return -1;
    if (in->kind == Kind::plain) {
        // The bytes read ahead for detection go out first; only then does reading go straight into
        // dst. With 10 bytes held and cap 4, three calls give 4, 4 and 2.
        if (raw_left(in) > 0) {
            size_t n = raw_left(in) < cap ? raw_left(in) : cap;
            std::memcpy(dst, in->raw + in->raw_pos, n);
            in->raw_pos += n;
            return static_cast<int64_t>(n);
        }
        for (;;) {
            ssize_t n = read(in->fd, dst, cap);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            set_error(in, "read error", std::strerror(errno));
            return -1;
        }
    }
    size_t made = 0;
    while (made < cap && !in->stream_end) {
        if (raw_left(in) == 0 && !in->raw_eof && !read_raw(in)) return -1;
        size_t before = in->raw_pos;
        int64_t n = decode_step(in, dst + made, cap - made);
        if (n < 0) return -1;
        made += static_cast<size_t>(n);
        // No output, no input used, none left and none to come: another step would change nothing
        // and the loop would never end. A step that only consumed input, such as a header, is not
        // stuck.
        bool stuck = n == 0 && in->raw_pos == before && raw_left(in) == 0 && in->raw_eof;
        if (stuck && !in->stream_end) {
            char what[80];
            std::snprintf(what, sizeof what, "the %s data is truncated", kind_name(in->kind));
            set_error(in, what);
            return -1;
        }
        // Going on would mean another read, which on a pipe could block while finished bytes wait
        // in dst.
        if (n > 0 && raw_left(in) == 0 && !in->raw_eof) break; // hand over what is there
    }
    return static_cast<int64_t>(made);
}

const char *input_error(const InputStream *in) {
    return in->error;
}

int64_t input_size_hint(const InputStream *in) {
    return in->size_hint;
}

// Returns the argument itself or a literal, so there is nothing to free and the result lives as
// long as file_name does.
const char *input_shown_name(const char *file_name) {
    return std::strcmp(file_name, "-") == 0 ? "<stdin>" : file_name;
}

// Accepts null and half-built streams, as input_open calls it on its own failure paths, where fd
// may be -1 and raw still null.
void input_close(InputStream *in) {
    if (!in) return;
    close_decoder(in);
    if (in->own_fd && in->fd >= 0) close(in->fd);
    std::free(in->raw);
    delete in;
}
