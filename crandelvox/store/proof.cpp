// The proof file: clauses are encoded into one buffer and written out in
// large sequential blocks.
#include "proof.h"

#include "alloc.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kBufferSize = size_t{1} << 20;
// Room one literal may need in either encoding: "-2147483648 " or 5 bytes.
constexpr size_t kLiteralRoom = 16;

void flush_buffer(ProofWriter *w) {
    const char *p = w->buffer;
    size_t left = w->used;
    w->used = 0;
    while (left > 0 && !w->failed) {
        const ssize_t n = ::write(w->fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fprintf(stderr, "crandelvox: cannot write the proof file %s: %s\n", w->path,
                         std::strerror(n < 0 ? errno : EIO));
            w->failed = true;
            w->on = false; // the rest of the run writes nothing more
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Makes room for one more literal and the clause end.
inline void reserve_literal(ProofWriter *w) {
    if (w->used + kLiteralRoom > kBufferSize) flush_buffer(w);
}

// Input literal of a code: code 2(v-1) is v, code 2(v-1)+1 is -v.
inline void put_literal(ProofWriter *w, int32_t code) {
    char *const buffer = w->buffer;
    size_t used = w->used;
    const uint32_t var = static_cast<uint32_t>(code >> 1) + 1;
    if (w->binary) {
        // Binary DRAT: 2v for v, 2v+1 for -v, seven bits per byte, low bits first.
        uint32_t u = 2 * var + static_cast<uint32_t>(code & 1);
        while (u > 127) {
            buffer[used++] = static_cast<char>((u & 127) | 128);
            u >>= 7;
        }
        buffer[used++] = static_cast<char>(u);
        w->used = used;
        return;
    }
    if (code & 1) buffer[used++] = '-';
    char digits[10];
    int n = 0;
    uint32_t v = var;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        buffer[used++] = digits[--n];
    buffer[used++] = ' ';
    w->used = used;
}

} // namespace

bool proof_open(ProofWriter *w, const char *path, int32_t binary) {
    // A writer is opened once; a second open would lose the first file.
    assert(w->fd < 0 && !w->on && w->buffer == nullptr);
    w->fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (w->fd < 0) {
        std::fprintf(stderr, "crandelvox: cannot open the proof file %s: %s\n", path,
                     std::strerror(errno));
        return false;
    }
    w->path = path;
    w->binary = binary == 1;
    w->buffer = alloc_array<char>(kBufferSize);
    w->used = 0;
    w->failed = false;
    w->on = true;
    return true;
}

void proof_write(ProofWriter *w, bool deletion, const int32_t *b, const int32_t *e,
                 const int32_t *skip_true) {
    reserve_literal(w);
    if (w->binary)
        w->buffer[w->used++] = deletion ? 'd' : 'a';
    else if (deletion) {
        w->buffer[w->used++] = 'd';
        w->buffer[w->used++] = ' ';
    }
    for (const int32_t *p = b; p < e; ++p) {
        if (skip_true && skip_true[*p] >= 0) continue;
        reserve_literal(w);
        put_literal(w, *p);
    }
    if (w->binary) {
        w->buffer[w->used++] = 0;
    } else {
        w->buffer[w->used++] = '0';
        w->buffer[w->used++] = '\n';
    }
}

bool proof_close(ProofWriter *w) {
    if (w->fd < 0) return true;
    if (!w->failed) flush_buffer(w);
    if (::close(w->fd) != 0 && !w->failed) {
        std::fprintf(stderr, "crandelvox: cannot write the proof file %s: %s\n", w->path,
                     std::strerror(errno));
        w->failed = true;
    }
    const bool written = !w->failed;
    std::free(w->buffer);
    *w = ProofWriter{};
    return written;
}
