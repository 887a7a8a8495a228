// Writes a large random 3-SAT formula for the parse benchmark:
//   gen-random3sat VARS SEED OUTFILE
// 3*VARS clauses of three distinct random variables with random signs, then
// the unit clauses VARS and -VARS, so every solver can answer UNSATISFIABLE
// as soon as it has read and set up the formula.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// splitmix64: fast, seedable, good enough for benchmark input.
struct Rng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
};

class Writer {
public:
    explicit Writer(FILE* f) : file_(f) { buf_.reserve(kFlushAt + 64); }
    ~Writer() { flush(); }

    void literal(int64_t lit) {
        if (lit < 0) {
            buf_.push_back('-');
            lit = -lit;
        }
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + lit % 10);
            lit /= 10;
        } while (lit != 0);
        while (n > 0) buf_.push_back(digits[--n]);
        buf_.push_back(' ');
    }
    void endClause() {
        buf_.push_back('0');
        buf_.push_back('\n');
        if (buf_.size() >= kFlushAt) flush();
    }
    void text(const char* s) {
        while (*s) buf_.push_back(*s++);
    }
    void flush() {
        if (!buf_.empty() && fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size()) {
            perror("write");
            exit(1);
        }
        buf_.clear();
    }

private:
    static constexpr size_t kFlushAt = 1 << 20;
    FILE* file_;
    std::vector<char> buf_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s VARS SEED OUTFILE\n", argv[0]);
        return 1;
    }
    const long vars = strtol(argv[1], nullptr, 10);
    if (vars < 3 || vars > 100000000) {
        fprintf(stderr, "VARS must be between 3 and 100000000\n");
        return 1;
    }
    Rng rng{strtoull(argv[2], nullptr, 10)};
    FILE* f = fopen(argv[3], "wb");
    if (!f) {
        perror(argv[3]);
        return 1;
    }
    const long clauses = 3 * vars;
    {
        Writer out(f);
        char header[64];
        snprintf(header, sizeof header, "p cnf %ld %ld\n", vars, clauses + 2);
        out.text(header);
        for (long c = 0; c < clauses; ++c) {
            uint32_t v[3];
            v[0] = 1 + rng.below(vars);
            do v[1] = 1 + rng.below(vars); while (v[1] == v[0]);
            do v[2] = 1 + rng.below(vars); while (v[2] == v[0] || v[2] == v[1]);
            for (uint32_t x : v) out.literal((rng.next() & 1) ? -int64_t(x) : int64_t(x));
            out.endClause();
        }
        out.literal(vars);
        out.endClause();
        out.literal(-vars);
        out.endClause();
    }
    if (fclose(f) != 0) {
        perror(argv[3]);
        return 1;
    }
    return 0;
}
