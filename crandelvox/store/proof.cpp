// The proof file: clauses are encoded into one buffer and written out in
// large sequential blocks.
#include "proof.h"

#include "store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool proof_on;

namespace {

constexpr size_t kBufferSize = size_t{1} << 20;
// Room one literal may need in either encoding: "-2147483648 " or 5 bytes.
constexpr size_t kLiteralRoom = 16;

int proof_fd = -1;
bool proof_binary;
bool proof_failed;
const char *proof_path;
char *buffer;
size_t used;

void flush_buffer() {
    const char *p = buffer;
    size_t left = used;
    used = 0;
    while (left > 0 && !proof_failed) {
        const ssize_t n = ::write(proof_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fprintf(stderr, "crandelvox: cannot write the proof file %s: %s\n", proof_path,
                         std::strerror(n < 0 ? errno : EIO));
            proof_failed = true;
            proof_on = false; // the rest of the run writes nothing more
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Makes room for one more literal and the clause end.
inline void reserve_literal() {
    if (used + kLiteralRoom > kBufferSize) flush_buffer();
}

// Input literal of a code: code 2(v-1) is v, code 2(v-1)+1 is -v.
inline void put_literal(int32_t code) {
    const uint32_t var = static_cast<uint32_t>(code >> 1) + 1;
    if (proof_binary) {
        // Binary DRAT: 2v for v, 2v+1 for -v, seven bits per byte, low bits first.
        uint32_t u = 2 * var + static_cast<uint32_t>(code & 1);
        while (u > 127) {
            buffer[used++] = static_cast<char>((u & 127) | 128);
            u >>= 7;
        }
        buffer[used++] = static_cast<char>(u);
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
}

} // namespace

bool proof_open(const char *path, int32_t binary) {
    proof_fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (proof_fd < 0) {
        std::fprintf(stderr, "crandelvox: cannot open the proof file %s: %s\n", path,
                     std::strerror(errno));
        return false;
    }
    proof_path = path;
    proof_binary = binary == 1;
    buffer = alloc_array<char>(kBufferSize);
    used = 0;
    proof_failed = false;
    proof_on = true;
    return true;
}

void proof_write(bool deletion, const int32_t *b, const int32_t *e, const int32_t *skip_true) {
    reserve_literal();
    if (proof_binary)
        buffer[used++] = deletion ? 'd' : 'a';
    else if (deletion) {
        buffer[used++] = 'd';
        buffer[used++] = ' ';
    }
    for (const int32_t *p = b; p < e; ++p) {
        if (skip_true && skip_true[*p] >= 0) continue;
        reserve_literal();
        put_literal(*p);
    }
    if (proof_binary) {
        buffer[used++] = 0;
    } else {
        buffer[used++] = '0';
        buffer[used++] = '\n';
    }
}

bool proof_close() {
    if (proof_fd < 0) return true;
    if (!proof_failed) flush_buffer();
    if (::close(proof_fd) != 0 && !proof_failed) {
        std::fprintf(stderr, "crandelvox: cannot write the proof file %s: %s\n", proof_path,
                     std::strerror(errno));
        proof_failed = true;
    }
    proof_fd = -1;
    proof_on = false;
    std::free(buffer);
    buffer = nullptr;
    return !proof_failed;
}
