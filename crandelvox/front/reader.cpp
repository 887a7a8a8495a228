// DIMACS reader: streams the input (plain, compressed or piped) through one
// window buffer and parses it in one pass into St_dnf, storing each clause
// as literal codes. Failures it can name print their own message and give
// READ_FAILED; any other malformed input is described on one line (file,
// line number, what was found) and gives READ_FORMAT_ERROR, on which the
// caller prints "input file format error".
#include "reader.h"

#include "input.h"
#include "store.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Largest variable count whose per-code and trail arrays still fit 32-bit indices.
constexpr int64_t kMaxVars = (INT32_MAX - 202) / 2;
// Bytes asked of the input per fill.
constexpr size_t kWindow = size_t{1} << 20;
// A token that reaches the end of the window is parsed again after the next
// fill when it started at most this many bytes before it; a longer token is
// malformed whatever follows (a literal has at most ten significant digits).
constexpr int64_t kTokenRoom = 64;
// Clauses up to this length find repeated literals by looking at the codes
// stored so far; longer ones go on with the marks.
constexpr int64_t kShortClause = 8;

// Byte classes of the clause loop.
enum : unsigned char { kOther, kBlank, kNewline, kDigit, kSign, kEnd };

struct ByteClasses {
    unsigned char of[256];
    constexpr ByteClasses() : of() {
        for (int b = '0'; b <= '9'; ++b)
            of[b] = kDigit;
        of[static_cast<unsigned char>(' ')] = kBlank;
        of[static_cast<unsigned char>('\t')] = kBlank;
        of[static_cast<unsigned char>('\r')] = kBlank;
        of[static_cast<unsigned char>('\v')] = kBlank;
        of[static_cast<unsigned char>('\f')] = kBlank;
        of[static_cast<unsigned char>('\n')] = kNewline;
        of[static_cast<unsigned char>('-')] = kSign;
        of[static_cast<unsigned char>('+')] = kSign;
        of[0] = kEnd;
    }
};
constexpr ByteClasses kClass;

bool is_blank(unsigned char b) {
    return kClass.of[b] == kBlank;
}
bool is_digit(unsigned char b) {
    return kClass.of[b] == kDigit;
}
bool is_comment_mark(unsigned char b) {
    return b == 'c' || b == 0xF1;
}
// Ends a token: blanks, newline and the end of the data.
bool ends_token(unsigned char b) {
    return kClass.of[b] == kBlank || b == '\n' || b == 0;
}

struct Reader {
    const char *shown_name; // as the user typed it, "<stdin>" for "-"
    St_dnf *dnf;
    InputStream *in = nullptr;
    // The window: data in [buf, end), a zero byte at end.
    unsigned char *buf = nullptr;
    unsigned char *end = nullptr;
    bool eof = false;
    int64_t total = 0;            // bytes read so far
    int64_t line = 1;             // line number at the parse position
    int32_t *mark = nullptr;      // per code: stamp of the last clause that stored it
    int32_t *store_end = nullptr; // one past the last usable entry of dnf->lits
    int64_t cl_cap = 0;           // entries of dnf->cl_begin
    bool failed = false;          // a failure was reported; the parse only unwinds
};

void release(Reader &r) {
    input_close(r.in);
    std::free(r.buf);
    std::free(r.mark);
    std::free(r.dnf->lits);
    std::free(r.dnf->cl_begin);
    std::free(r.dnf->var_level);
    r.in = nullptr;
    r.buf = nullptr;
    r.mark = nullptr;
    r.dnf->lits = nullptr;
    r.dnf->cl_begin = nullptr;
    r.dnf->var_level = nullptr;
    r.dnf->nb_var_level = 0;
}

// A failure with its own message: printed at once, after which the parse
// only unwinds and raspok_dnf gives READ_FAILED. Always returns false, for
// "return fail(...)".
bool fail(Reader &r, const char *text) {
    if (r.failed) return false;
    std::fputs(text, stderr);
    r.failed = true;
    return false;
}

// Blocks of the reader: out of memory it releases what it holds before it
// ends the run with the usual "no memory", so a run that survives the exit
// (a test harness that traps it) keeps nothing of it.
template <class T> T *reader_array(Reader &r, size_t n, bool zeroed) {
    void *p = zeroed ? std::calloc(n ? n : 1, sizeof(T)) : std::malloc(n ? n * sizeof(T) : 1);
    if (!p) {
        release(r);
        no_memory_exit();
    }
    return static_cast<T *>(p);
}

// The same for a message that ends with a newline.
bool fail_line(Reader &r, const char *line) {
    if (r.failed) return false;
    std::fprintf(stderr, "%s\n", line);
    r.failed = true;
    return false;
}

bool fail_cannot_open(Reader &r) {
    std::fprintf(stderr, "cannot open file %s\n", r.shown_name);
    r.failed = true;
    return false;
}

// A read error ends the data where it happened: the parse sees the end of
// the data and unwinds without a message of its own.
void fail_cannot_read(Reader &r) {
    std::fprintf(stderr, "cannot read file %s: %s\n", r.shown_name, input_error(r.in));
    r.failed = true;
    r.eof = true;
}

// The one line that places a fault: "FILE:LINE: what was found".
void print_found(const Reader &r, const char *format, va_list args) {
    std::fprintf(stderr, "%s:%lld: ", r.shown_name, static_cast<long long>(r.line));
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

// A malformed input: names the file, the line and what is wrong, and makes
// raspok_dnf give READ_FORMAT_ERROR. Silent after a failure, whose message
// stands alone. Always returns false, for "return format_error(...)".
__attribute__((format(printf, 2, 3))) bool format_error(Reader &r, const char *format, ...) {
    if (r.failed) return false;
    va_list args;
    va_start(args, format);
    print_found(r, format, args);
    va_end(args);
    return false;
}

// A failure whose own message names neither the file nor the line: that
// message as it always was (given a newline if it has none), then the line
// naming the file, the line and what was found, as format_error writes it.
// Ends the run with status 1.
__attribute__((format(printf, 3, 4))) bool fail_found(Reader &r, const char *message,
                                                      const char *format, ...) {
    if (r.failed) return false;
    std::fputs(message, stderr);
    const size_t n = std::strlen(message);
    if (n == 0 || message[n - 1] != '\n') std::fputc('\n', stderr);
    va_list args;
    va_start(args, format);
    print_found(r, format, args);
    va_end(args);
    r.failed = true;
    return false;
}

// The token at p, shortened and made printable for a message.
struct Shown {
    char text[48];
};
Shown show_token(const unsigned char *p) {
    Shown s{};
    size_t n = 0;
    for (; n < 40 && !ends_token(p[n]); ++n)
        s.text[n] = p[n] >= 32 && p[n] < 127 ? static_cast<char>(p[n]) : '?';
    if (n == 40) std::strcpy(s.text + n, "...");
    return s;
}

// Moves the bytes from keep on to the start of the window and reads more
// after them. Returns the new position of keep. At the end of the data eof
// is set; a read error is reported and ends the data.
unsigned char *refill(Reader &r, unsigned char *keep) {
    size_t kept = static_cast<size_t>(r.end - keep);
    std::memmove(r.buf, keep, kept);
    int64_t n = input_read(r.in, r.buf + kept, kWindow);
    if (n < 0) {
        fail_cannot_read(r);
        n = 0;
    }
    if (n == 0) r.eof = true;
    r.total += n;
    r.end = r.buf + kept + n;
    *r.end = 0;
    return r.buf;
}

// The byte at p, reading more when the window is used up; -1 at the end of the data.
int peek(Reader &r, unsigned char *&p) {
    while (p == r.end) {
        if (r.eof) return -1;
        p = refill(r, r.end);
    }
    return *p;
}

// Skips the rest of the line, its newline included.
void skip_line(Reader &r, unsigned char *&p) {
    for (;;) {
        auto *nl =
            static_cast<unsigned char *>(std::memchr(p, '\n', static_cast<size_t>(r.end - p)));
        if (nl) {
            p = nl + 1;
            ++r.line;
            return;
        }
        p = r.end;
        if (peek(r, p) < 0) return;
    }
}

// Copies the next word (up to a blank, a newline or the end) into word, at
// most cap-1 bytes plus a terminator; returns its full length.
size_t take_word(Reader &r, unsigned char *&p, char *word, size_t cap) {
    size_t n = 0;
    for (int b; (b = peek(r, p)) >= 0 && !ends_token(static_cast<unsigned char>(b)); ++p, ++n)
        if (n + 1 < cap) word[n] = static_cast<char>(b);
    word[std::min(n, cap - 1)] = 0;
    return n;
}

// What the next line holds, its leading blanks skipped.
enum class LineStart { end_of_data, comment, other };

// Skips blanks, newlines and comment lines. A comment mark counts only as
// the first non-blank byte of a line; a "cvar_level" line is no comment when
// level_word_ok. Returns false at the end of the data.
bool skip_to_token(Reader &r, unsigned char *&p, bool &line_fresh, bool level_word_ok) {
    for (;;) {
        int b = peek(r, p);
        if (b < 0) return false;
        if (b == '\n') {
            ++p;
            ++r.line;
            line_fresh = true;
        } else if (is_blank(static_cast<unsigned char>(b))) {
            ++p;
        } else if (line_fresh && is_comment_mark(static_cast<unsigned char>(b))) {
            if (level_word_ok) {
                // The word must be whole in the window to be recognised.
                if (r.end - p < 10 && !r.eof) p = refill(r, p);
                if (r.end - p >= 10 && std::memcmp(p, "cvar_level", 10) == 0) return true;
            }
            skip_line(r, p);
        } else {
            return true;
        }
    }
}

// After a "%" line (the old benchmark-library end mark) only "0" lines and
// blank lines may follow. Returns false on anything else.
bool read_percent_trailer(Reader &r, unsigned char *&p) {
    skip_line(r, p);
    bool line_fresh = true;
    char word[48];
    while (skip_to_token(r, p, line_fresh, false)) {
        line_fresh = false;
        size_t n = take_word(r, p, word, sizeof word);
        if (n != 1 || word[0] != '0') return format_error(r, "'%s' after the '%%' end line", word);
    }
    return true;
}

// Grows the literal store to twice its size, keeping the codes of clauses
// 0 .. n-1 and of the clause being read (which starts at cl_begin[n]).
// A large block is moved by the system without copying.
bool reset_inputV83(Reader &r, int32_t *&w, int64_t n) {
    St_dnf *dnf = r.dnf;
    int64_t cap = (r.store_end - dnf->lits) * 2;
    int64_t used = w - dnf->lits;
    auto old = reinterpret_cast<uintptr_t>(dnf->lits);
    auto *store =
        static_cast<int32_t *>(std::realloc(dnf->lits, static_cast<size_t>(cap) * sizeof(int32_t)));
    if (!store) return fail_line(r, "no memory");
    for (int64_t i = 0; i <= n; ++i)
        dnf->cl_begin[i] =
            store + (reinterpret_cast<uintptr_t>(dnf->cl_begin[i]) - old) / sizeof(int32_t);
    dnf->lits = store;
    r.store_end = store + cap;
    w = store + used;
    return true;
}

// Lines before the problem line: blank lines and comment lines. Returns
// false (a format error) for a clause line; a file that starts with
// anything else is no DIMACS file at all.
bool read_prologue(Reader &r, unsigned char *&p) {
    bool line_fresh = true;
    if (!skip_to_token(r, p, line_fresh, false))
        return format_error(r, "no problem line ('p cnf VARIABLES CLAUSES') in the file");
    unsigned char b = *p;
    if (b == 'p') return true;
    if (is_digit(b) || b == '-' || b == '+')
        return format_error(r, "a clause ('%s ...') before the problem line", show_token(p).text);
    return fail_found(r, "it does not look like a CNF formula!",
               "'%s' where a comment line ('c ...') or the problem line ('p cnf VARIABLES "
               "CLAUSES') should begin",
               show_token(p).text);
}

// The problem line "p cnf VARIABLES CLAUSES", p at its "p"; trailing blanks
// (and a carriage return) are allowed, the newline may be missing at the
// end of the data. Returns false when it is malformed.
bool read_problem_line(Reader &r, unsigned char *&p) {
    char text[256];
    size_t n = 0;
    bool junk_tail = false; // a non-blank byte past what text holds
    for (int b; (b = peek(r, p)) >= 0 && b != '\n'; ++p) {
        if (n + 1 < sizeof text)
            text[n++] = b >= 32 && b < 127       ? static_cast<char>(b)
                        : b == '\t' || b == '\r' ? ' '
                                                 : '?';
        else if (!is_blank(static_cast<unsigned char>(b)))
            junk_tail = true;
    }
    text[n] = 0;
    auto malformed = [&] {
        return format_error(r, "the problem line should read 'p cnf VARIABLES CLAUSES', found '%s'",
                            text);
    };
    auto blank = [](char ch) { return is_blank(static_cast<unsigned char>(ch)); };
    const char *q = text + 1;
    if (!blank(*q)) return malformed();
    while (blank(*q))
        ++q;
    if (std::strncmp(q, "cnf", 3) != 0 || !blank(q[3])) return malformed();
    q += 3;
    while (blank(*q))
        ++q;

    const char *first = q;
    while (is_digit(static_cast<unsigned char>(*q)))
        ++q;
    size_t run = static_cast<size_t>(q - first);
    if (run == 0 || !blank(*q)) return malformed();
    char digits[12] = {};
    std::memcpy(digits, first, std::min<size_t>(run, 11));
    long nb_var = std::strtol(digits, nullptr, 10);
    if (run > 10 || nb_var > kMaxVars) {
        char message[64];
        std::snprintf(message, sizeof message, "the number of variables (%s) is too large\n",
                      digits);
        return fail_found(r, message, "the variable count %.*s%s is above %lld, the most this program takes",
                   static_cast<int>(std::min<size_t>(run, 40)), first, run > 40 ? "..." : "",
                   static_cast<long long>(kMaxVars));
    }
    while (blank(*q))
        ++q;

    first = q;
    while (is_digit(static_cast<unsigned char>(*q)))
        ++q;
    run = static_cast<size_t>(q - first);
    if (run == 0) return malformed();
    int64_t nb_cl = 0;
    for (const char *d = first; d < q && nb_cl <= INT32_MAX; ++d)
        nb_cl = nb_cl * 10 + (*d - '0');
    if (run > 10 || nb_cl > INT32_MAX - 2)
        return fail_found(r, "the number of clauses is too large (legth >= 10)\n",
                   "the clause count %.*s%s is above %d, the most this program takes",
                   static_cast<int>(std::min<size_t>(run, 40)), first, run > 40 ? "..." : "",
                   INT32_MAX - 2);
    while (blank(*q))
        ++q;
    if (*q || junk_tail) return malformed();

    r.dnf->nb_var = static_cast<int32_t>(nb_var);
    r.dnf->nb_cl = static_cast<int32_t>(nb_cl);
    if (peek(r, p) == '\n') {
        ++p;
        ++r.line;
    }
    return true;
}

// Sizes the stores once from what is known before the clauses: the file's
// size when it is a plain file, else a start that doubles as needed.
void size_stores(Reader &r, const unsigned char *p) {
    St_dnf *dnf = r.dnf;
    const int64_t announced = dnf->nb_cl;
    const int64_t h = r.total - (r.end - p); // bytes up to the end of the problem line
    const int64_t size = input_size_hint(r.in);
    int64_t cap, cl_cap;
    if (size >= 0) {
        // Three bytes per clause go to its "0", a blank and a newline; the
        // rest holds more digits per literal as variables get more numerous.
        int32_t nb_var = dnf->nb_var;
        int32_t d = nb_var <= 49 ? 1 : nb_var <= 499 ? 2 : nb_var <= 4999 ? 3 : 4;
        cap = std::max<int64_t>((size - 3 * announced - h) / d, 0) + 11000;
        // Every clause ends with a 0 token and a separator, so the file bounds the count.
        cl_cap = std::min(announced, (size - h) / 2 + 1) + 2;
    } else {
        cap = int64_t{1} << 20;
        cl_cap = std::min<int64_t>(announced, int64_t{1} << 18) + 2;
    }
    dnf->lits = reader_array<int32_t>(r, static_cast<size_t>(cap), false);
    r.store_end = dnf->lits + cap;
    dnf->cl_begin = reader_array<int32_t *>(r, static_cast<size_t>(cl_cap), false);
    r.cl_cap = cl_cap;
    r.mark = reader_array<int32_t>(r, 2 * static_cast<size_t>(dnf->nb_var), true);
    dnf->cl_begin[0] = dnf->lits;
}

bool grow_clause_table(Reader &r) {
    int64_t cap = std::min<int64_t>(2 * r.cl_cap, int64_t{r.dnf->nb_cl} + 2);
    auto **table = static_cast<int32_t **>(
        std::realloc(r.dnf->cl_begin, static_cast<size_t>(cap) * sizeof(int32_t *)));
    if (!table) return fail(r, "no memory");
    r.dnf->cl_begin = table;
    r.cl_cap = cap;
    return true;
}

// Clauses up to the announced count, a literal at a time: an optional sign
// and decimal digits ending at a blank or a newline; every token 0 ends a
// clause, so a clause may span lines and a line may hold several. A clause
// holding a literal repeated after its complement is dropped. Comment lines
// may come anywhere. Returns false on malformed input; sets announced_read
// when the announced count was met.
bool read_clauses(Reader &r, unsigned char *&pos, bool &announced_read) {
    St_dnf *dnf = r.dnf;
    const uint64_t nb_var = static_cast<uint64_t>(dnf->nb_var);
    const int64_t announced = dnf->nb_cl;
    int32_t *const mark = r.mark;
    int32_t **cl_begin = dnf->cl_begin;
    int32_t *w = dnf->lits;
    int32_t *store_end = r.store_end;
    int64_t k = 0; // clauses stored; cl_begin[k] starts the one being read
    int64_t c = 0; // clauses read, dropped ones included
    int32_t s = 0; // stamp of the clause being read in mark
    bool in_clause = false;
    bool dropping = false;
    bool line_fresh = true; // only blanks since the start of the line
    unsigned char *p = pos;
    while (c < announced) {
        const unsigned char b = *p;
        switch (kClass.of[b]) {
        case kBlank:
            ++p;
            continue;
        case kNewline:
            ++p;
            ++r.line;
            line_fresh = true;
            continue;
        case kDigit:
        case kSign:
            break;
        default:
            if (b == 0 && p == r.end) {
                if (r.eof) goto data_end;
                p = refill(r, p);
                continue;
            }
            if (line_fresh && is_comment_mark(b)) {
                skip_line(r, p);
                continue;
            }
            if (line_fresh && b == '%') {
                if (in_clause) return format_error(r, "the '%%' end line comes inside a clause");
                if (!read_percent_trailer(r, p)) return false;
                goto data_end;
            }
            return format_error(r, "'%s' is not a literal", show_token(p).text);
        }

        unsigned char *t = p;
        const bool neg = b == '-';
        p += b == '-' || b == '+';
        const unsigned char *digits = p;
        uint64_t v = 0;
        for (unsigned d; (d = static_cast<unsigned>(*p) - '0') <= 9; ++p)
            v = v * 10 + d;
        if (!ends_token(*p) || (*p == 0 && p != r.end))
            return format_error(r, "'%s' is not a literal", show_token(t).text);
        if (*p == 0 && !r.eof) {
            // The window ends inside the token: read on and parse it again.
            if (r.end - t > kTokenRoom)
                return format_error(r, "a literal of more than %lld characters",
                                    static_cast<long long>(kTokenRoom));
            p = refill(r, t);
            continue;
        }
        if (p == digits) return format_error(r, "'%s' is not a literal", show_token(t).text);
        if (p - digits > 10) {
            const unsigned char *q = digits;
            while (q < p - 1 && *q == '0')
                ++q;
            if (p - q > 10) {
                // Eleven digits are already past the 32-bit range; the
                // message of old shows the clamped value, the line after it
                // the literal as written.
                char message[64];
                std::snprintf(message, sizeof message, "\nthe value of a literal (%d)is too large\n",
                              INT32_MAX);
                return fail_found(r, message,
                           "the literal '%s' has more than ten digits (the variable count is %d)",
                           show_token(t).text, dnf->nb_var);
            }
        }
        line_fresh = false;
        if (!in_clause) {
            in_clause = true;
            dropping = false;
            ++s;
            if (k + 2 > r.cl_cap) {
                if (!grow_clause_table(r)) return false;
                cl_begin = dnf->cl_begin;
            }
            cl_begin[k] = w;
        }
        if (v == 0) {
            in_clause = false;
            ++c;
            if (dropping)
                w = cl_begin[k];
            else
                ++k;
            continue;
        }
        if (v > nb_var)
            return format_error(r, "the literal %s is above the variable count %d",
                                show_token(t).text, dnf->nb_var);
        if (dropping) continue;
        const int32_t code = static_cast<int32_t>(2 * v - 2 + neg);
        int32_t *const first = cl_begin[k];
        if (w - first < kShortClause) {
            // A short clause is searched directly: the marks are a random
            // access into an array of every code, a cache miss per literal.
            bool repeated = false;
            bool complement = false;
            for (const int32_t *q = first; q < w; ++q) {
                repeated |= *q == code;
                complement |= *q == (code ^ 1);
            }
            if (repeated) {
                if (complement) dropping = true;
                continue;
            }
        } else {
            if (w - first == kShortClause)
                for (const int32_t *q = first; q < w; ++q)
                    mark[*q] = s;
            if (mark[code] == s) {
                if (mark[code ^ 1] == s) dropping = true;
                continue;
            }
            mark[code] = s;
        }
        if (w == store_end) {
            if (!reset_inputV83(r, w, k)) return false;
            store_end = r.store_end;
        }
        *w++ = code;
    }
    announced_read = true;
data_end:
    pos = p;
    if (in_clause) return format_error(r, "the data ends inside a clause (no final 0)");
    cl_begin[k] = w;
    dnf->nb_cl = static_cast<int32_t>(k);
    std::free(r.mark);
    r.mark = nullptr;
    return true;
}

// After the announced clauses: nothing, a "%" end line, or a "cvar_level"
// section giving one level per variable. Returns false on anything else.
bool read_level_section(Reader &r, unsigned char *&p) {
    St_dnf *dnf = r.dnf;
    bool line_fresh = false;
    if (!skip_to_token(r, p, line_fresh, true)) return true;
    if (line_fresh && *p == '%') return read_percent_trailer(r, p);
    char word[48];
    const Shown found = show_token(p);
    const bool literal_like = is_digit(*p) || *p == '-' || *p == '+';
    if (take_word(r, p, word, sizeof word) < 10 || std::memcmp(word, "cvar_level", 10) != 0) {
        if (literal_like) return format_error(r, "more clauses than the problem line announces");
        return format_error(r, "'%s' after the last clause", found.text);
    }

    dnf->var_level = reader_array<int32_t>(r, static_cast<size_t>(dnf->nb_var), true);
    dnf->nb_var_level = dnf->nb_var;
    int32_t idx = 0;
    line_fresh = false;
    while (skip_to_token(r, p, line_fresh, false)) {
        if (line_fresh && *p == '%') return read_percent_trailer(r, p);
        line_fresh = false;
        if (take_word(r, p, word, 12) > 10)
            return fail_found(r, "\n level is too large",
                       "the level value '%s...' has more than ten characters", word);
        if (idx == dnf->nb_var)
            return format_error(r, "more level values than the %d variables", dnf->nb_var);
        long v = std::strtol(word, nullptr, 10);
        int32_t level = static_cast<int32_t>(std::clamp<long>(v, 0, INT32_MAX));
        dnf->var_level[idx++] = level;
        dnf->max_level = std::max(dnf->max_level, level);
        // Variables the section leaves out are at level 0 too, but only the
        // values given count as zero levels: a section with no values must
        // run the same search as no section.
        if (level == 0) ++dnf->nb_zero_level;
    }
    return true;
}

} // namespace

ReadOutcome raspok_dnf(const char *file_name, St_dnf *dnf) {
    dnf->nb_var = 0;
    dnf->nb_cl = 0;
    dnf->nb_zero_level = 0;
    dnf->lits = nullptr;
    dnf->cl_begin = nullptr;
    dnf->var_level = nullptr;
    dnf->nb_var_level = 0;
    dnf->max_level = 0;
    Reader r{input_shown_name(file_name), dnf};
    r.in = input_open(file_name);
    if (!r.in) {
        fail_cannot_open(r);
        return READ_FAILED;
    }
    r.buf = reader_array<unsigned char>(r, kWindow + kTokenRoom + 1, false);
    r.end = r.buf;
    *r.end = 0;
    unsigned char *p = r.buf;
    while (r.total < 3 && !r.eof)
        p = refill(r, p);
    bool ok = !r.failed;
    if (ok && r.total == 0) ok = fail_found(r, "DNF is empty\n", "the file is empty (0 bytes)");
    if (ok && r.total <= 2)
        ok = fail_found(r, "the CNF is empty (not opened?)\n", "the file holds only %lld byte%s",
                        static_cast<long long>(r.total), r.total == 1 ? "" : "s");

    bool announced_read = false;
    ok = ok && read_prologue(r, p) && read_problem_line(r, p);
    if (ok) {
        size_stores(r, p);
        ok = read_clauses(r, p, announced_read) && (!announced_read || read_level_section(r, p));
    }
    // A read error may come after input that parses: the data was cut short.
    if (!ok || r.failed) {
        release(r);
        return r.failed ? READ_FAILED : READ_FORMAT_ERROR;
    }
    input_close(r.in);
    std::free(r.buf);
    return READ_OK;
}
