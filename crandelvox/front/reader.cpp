// DIMACS reader: loads the whole file with one read and parses it in one pass
// into St_dnf, storing each clause as literal codes. Failures it can name end
// the run with their own message; malformed input it cannot name is reported
// through a true result ("input file format error" from the caller).
#include "crandelvox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Largest variable count whose per-code and trail arrays still fit 32-bit indices.
constexpr int64_t kMaxVars = (INT32_MAX - 202) / 2;

bool is_space(unsigned char b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\v' || b == '\f'; }
bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }
bool is_comment_mark(unsigned char b) { return b == 'c' || b == 0xF1; }

struct Reader {
    const char* file_name;
    St_dnf* dnf;
    unsigned char* buf = nullptr;  // the file plus a terminating zero byte
    int64_t size = 0;
    int64_t pos = 0;
    bool line_start = true;  // pos is at the first non-blank byte of its line
    int32_t* mark = nullptr;  // per code: number of the last clause that stored it
    int32_t* store_end = nullptr;  // one past the last usable entry of dnf->lits
};

void release(Reader& r) {
    std::free(r.buf);
    std::free(r.mark);
    std::free(r.dnf->lits);
    std::free(r.dnf->cl_begin);
    std::free(r.dnf->var_level);
    r.buf = nullptr;
    r.mark = nullptr;
    r.dnf->lits = nullptr;
    r.dnf->cl_begin = nullptr;
    r.dnf->var_level = nullptr;
    r.dnf->nb_var_level = 0;
}

[[noreturn]] void fail(Reader& r, const char* text) {
    std::fputs(text, stderr);
    release(r);
    std::exit(1);
}

// The same for a message that ends with a newline.
[[noreturn]] void fail_line(Reader& r, const char* line) {
    release(r);
    AfxMessageBox(line);
}

[[noreturn]] void fail_cannot_open(Reader& r) {
    std::fprintf(stderr, "cannot open file %s\n", r.file_name);
    release(r);
    std::exit(1);
}

void load_file(Reader& r) {
    struct stat st;
    if (stat(r.file_name, &st) != 0) fail_cannot_open(r);
    int fd = open(r.file_name, O_RDONLY);
    if (fd < 0) fail_cannot_open(r);
    r.size = st.st_size;
    r.buf = alloc_array<unsigned char>(static_cast<size_t>(r.size) + 1);
    // One read normally returns the whole file; loop only for short reads.
    int64_t got = 0;
    while (got < r.size) {
        ssize_t n = read(fd, r.buf + got, static_cast<size_t>(r.size - got));
        if (n < 0) {
            close(fd);
            fail_cannot_open(r);
        }
        if (n == 0) break;
        got += n;
    }
    r.size = got;
    r.buf[r.size] = 0;
    if (close(fd) != 0) fail_cannot_open(r);
}

// Next token, skipping blanks and comment lines. A line starting with "%"
// ends the data. When level_word_ok, a line starting with "cvar_level" is a
// token rather than a comment. Returns false at the end of the data.
bool next_token(Reader& r, bool level_word_ok, int64_t& begin, int64_t& end) {
    for (;;) {
        while (r.pos < r.size && is_space(r.buf[r.pos])) {
            if (r.buf[r.pos] == '\n') r.line_start = true;
            ++r.pos;
        }
        if (r.pos >= r.size) return false;
        if (r.line_start) {
            unsigned char b = r.buf[r.pos];
            bool level_word = level_word_ok && r.size - r.pos >= 10 &&
                              std::memcmp(r.buf + r.pos, "cvar_level", 10) == 0;
            if (b == '%') {
                r.pos = r.size;
                return false;
            }
            if (is_comment_mark(b) && !level_word) {
                while (r.pos < r.size && r.buf[r.pos] != '\n') ++r.pos;
                continue;
            }
        }
        r.line_start = false;
        begin = r.pos;
        while (r.pos < r.size && !is_space(r.buf[r.pos])) ++r.pos;
        end = r.pos;
        return true;
    }
}

bool is_level_word(const Reader& r, int64_t begin, int64_t end) {
    return end - begin >= 10 && std::memcmp(r.buf + begin, "cvar_level", 10) == 0;
}

// Replaces the literal store by a larger one, keeping the codes of clauses
// 0 .. n-1. The size estimate from the file can fall short when the problem
// line announces many more clauses than the file holds; the store then grows
// to the most codes the file can hold (one per two bytes), so a legal file is
// never refused.
int reset_inputV83(Reader& r, int32_t n) {
    St_dnf* dnf = r.dnf;
    int64_t old_cap = r.store_end - dnf->lits;
    int64_t cap = std::max<int64_t>(r.size - 3 * int64_t{dnf->nb_cl} + 1, r.size / 2 + 2);
    cap = std::max(cap, old_cap + 1);
    auto* store = static_cast<int32_t*>(std::malloc(static_cast<size_t>(cap) * sizeof(int32_t)));
    if (!store) fail_line(r, "no memory");
    int64_t used = dnf->cl_begin[n] - dnf->lits;
    std::memcpy(store, dnf->lits, static_cast<size_t>(used) * sizeof(int32_t));
    for (int32_t i = 0; i <= n; ++i) dnf->cl_begin[i] = store + (dnf->cl_begin[i] - dnf->lits);
    std::free(dnf->lits);
    dnf->lits = store;
    r.store_end = store + cap;
    return 1;
}

// The problem line: "p", then "cnf", the variable count and the clause count.
// Returns false when the line is missing or malformed; sets h to the offset
// of its last character.
bool read_problem_line(Reader& r, int64_t& h) {
    int64_t p = 0;
    while (r.buf[p] != 'p') {
        while (p < r.size && r.buf[p] != '\n') ++p;
        if (p >= r.size) return false;
        ++p;
    }
    const unsigned char* nl = static_cast<const unsigned char*>(std::memchr(r.buf + p, '\n', r.size - p));
    if (!nl) return false;
    int64_t line_end = nl - r.buf;
    while (p < line_end && r.buf[p] != 'f') ++p;
    while (p < line_end && !is_digit(r.buf[p])) ++p;
    if (p >= line_end) return false;

    int64_t run = 0;
    while (run <= 10 && is_digit(r.buf[p + run])) ++run;
    char digits[12] = {};
    std::memcpy(digits, r.buf + p, static_cast<size_t>(std::min<int64_t>(run, 11)));
    long nb_var = std::strtol(digits, nullptr, 10);
    if (run > 10 || nb_var > kMaxVars) {
        std::fprintf(stderr, "the number of variables (%s) is too large\n", digits);
        release(r);
        std::exit(1);
    }
    r.dnf->nb_var = static_cast<int32_t>(nb_var);
    p += run;
    while (p < line_end && !is_digit(r.buf[p])) ++p;
    if (p >= line_end) return false;

    // The clause count field runs to the end of the line (blanks and a
    // carriage return included); its leading digits give the count.
    if (line_end - p > 10) fail_line(r, "the number of clauses is too large (legth >= 10)");
    int64_t nb_cl = 0;
    for (int64_t q = p; q < line_end && is_digit(r.buf[q]); ++q) nb_cl = nb_cl * 10 + (r.buf[q] - '0');
    if (nb_cl > INT32_MAX - 2) fail_line(r, "the number of clauses is too large (legth >= 10)");
    r.dnf->nb_cl = static_cast<int32_t>(nb_cl);
    h = line_end - 1;
    r.pos = line_end + 1;
    r.line_start = true;
    return true;
}

// A literal token is an optional sign and decimal digits, nothing else.
// Returns false for anything else; sets value (0 ends a clause) and neg.
bool parse_literal(Reader& r, int64_t begin, int64_t end, int64_t& value, bool& neg) {
    int64_t q = begin;
    neg = r.buf[q] == '-';
    if (r.buf[q] == '-' || r.buf[q] == '+') ++q;
    if (q == end) return false;
    for (int64_t i = q; i < end; ++i)
        if (!is_digit(r.buf[i])) return false;
    while (q < end - 1 && r.buf[q] == '0') ++q;
    if (end - q > 10) {
        // Eleven digits are already past the 32-bit range.
        std::fprintf(stderr, "\nthe value of a literal (%d)", INT32_MAX);
        fail_line(r, "is too large");
    }
    value = 0;
    for (; q < end; ++q) value = value * 10 + (r.buf[q] - '0');
    return true;
}

// Clauses up to the announced count. Every token 0 ends a clause; a clause
// holding a literal repeated after its complement is dropped. Returns false
// on malformed input; sets announced_read when the announced count was met.
bool read_clauses(Reader& r, int64_t h, bool& announced_read) {
    St_dnf* dnf = r.dnf;
    const int32_t nb_var = dnf->nb_var;
    const int64_t announced = dnf->nb_cl;
    int32_t d = nb_var <= 49 ? 1 : nb_var <= 499 ? 2 : nb_var <= 4999 ? 3 : 4;
    int64_t cap = std::max<int64_t>((r.size - 3 * announced - h) / d, 0) + 11000;
    // Every clause ends with a 0 token and a separator, so the file bounds the count.
    int64_t max_clauses = std::min(announced, (r.size - h) / 2 + 1);
    dnf->cl_begin = alloc_array<int32_t*>(static_cast<size_t>(max_clauses) + 2);
    dnf->lits = alloc_array<int32_t>(static_cast<size_t>(cap));
    r.store_end = dnf->lits + cap;
    r.mark = alloc_zeroed<int32_t>(2 * static_cast<size_t>(nb_var));
    dnf->cl_begin[0] = dnf->lits;

    int32_t* w = dnf->lits;
    int32_t k = -1;       // index of the clause being read
    int32_t s = 0;        // clause number, the stamp of mark
    int64_t c = 0;        // clauses read, dropped ones included
    bool in_clause = false;
    bool dropping = false;
    int64_t begin, end;
    while (c < announced && next_token(r, false, begin, end)) {
        int64_t value;
        bool neg;
        if (!parse_literal(r, begin, end, value, neg)) return false;
        if (!in_clause) {
            in_clause = true;
            dropping = false;
            ++k;
            ++s;
            dnf->cl_begin[k] = w;
        }
        if (value == 0) {
            in_clause = false;
            ++c;
            if (dropping) w = dnf->cl_begin[k--];
            continue;
        }
        if (value > nb_var) return false;
        if (dropping) continue;
        int32_t code = static_cast<int32_t>(2 * value - 2 + (neg ? 1 : 0));
        if (r.mark[code] == s) {
            if (r.mark[code ^ 1] == s) dropping = true;
            continue;
        }
        if (w == r.store_end) {
            dnf->cl_begin[k + 1] = w;
            reset_inputV83(r, k + 1);
            w = dnf->cl_begin[k + 1];
        }
        *w++ = code;
        r.mark[code] = s;
    }
    if (in_clause) return false;  // the data ended inside a clause
    dnf->cl_begin[++k] = w;
    dnf->nb_cl = k;
    std::free(r.mark);
    r.mark = nullptr;
    announced_read = c == announced;
    return true;
}

// After the announced clauses only a "cvar_level" section, a "%" line or the
// end may follow. Returns false on anything else.
bool read_level_section(Reader& r) {
    St_dnf* dnf = r.dnf;
    int64_t begin, end;
    if (!next_token(r, true, begin, end)) return true;
    if (!is_level_word(r, begin, end)) return false;

    dnf->var_level = alloc_zeroed<int32_t>(static_cast<size_t>(dnf->nb_var));
    dnf->nb_var_level = dnf->nb_var;
    int32_t idx = 0;
    while (next_token(r, false, begin, end)) {
        if (end - begin > 10) fail(r, "\n level is too large");
        if (idx == dnf->nb_var) return false;
        char word[12] = {};
        std::memcpy(word, r.buf + begin, static_cast<size_t>(end - begin));
        long v = std::strtol(word, nullptr, 10);
        int32_t level = static_cast<int32_t>(std::clamp<long>(v, 0, INT32_MAX));
        dnf->var_level[idx++] = level;
        max_glu = std::max(max_glu, level);
    }
    // Variables the section leaves out are at level 0.
    for (int32_t i = 0; i < dnf->nb_var; ++i)
        if (dnf->var_level[i] == 0) ++dnf->nb_zero_level;
    return true;
}

} // namespace

bool raspok_dnf(const char* file_name, St_dnf* dnf) {
    dnf->nb_var = 0;
    dnf->nb_cl = 0;
    dnf->nb_zero_level = 0;
    dnf->lits = nullptr;
    dnf->cl_begin = nullptr;
    dnf->var_level = nullptr;
    dnf->nb_var_level = 0;
    max_glu = 0;
    Reader r{file_name, dnf};
    load_file(r);
    if (r.size == 0) fail_line(r, "DNF is empty");
    if (r.size <= 2) fail_line(r, "the CNF is empty (not opened?)");
    unsigned char first = r.buf[0];
    if (first != 'p' && !is_comment_mark(first)) fail(r, "it does not look like a CNF formula!");

    int64_t h = 0;
    bool announced_read = false;
    bool ok = read_problem_line(r, h) && read_clauses(r, h, announced_read) &&
              (!announced_read || read_level_section(r));
    if (!ok) {
        release(r);
        return true;
    }
    std::free(r.buf);
    return false;
}
