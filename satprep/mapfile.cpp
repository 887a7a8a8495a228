// The simplified formula, the map file, model extension and proof mapping.
#include "mapfile.h"

#include <cstdlib>

#include "drat_check.h"

namespace {

bool write_all(const std::string& text, FILE* out) {
    // Items are one byte each, so the return value counts bytes and any short write shows up as
    // false. An empty text compares 0 with 0 and succeeds.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// Flushes `buf` to `out` once it is large, so no output is held whole.
bool spill(std::string* buf, FILE* out, bool force) {
    // Below 4 MiB nothing is written and true only means "no error so far". A caller must
    // therefore end with a forced call, or the tail of its output stays in the buffer.
    if (!force && buf->size() < (1u << 22)) return true;
    bool ok = write_all(*buf, out);
    buf->clear();
    return ok;
}

// A `kind` of 0 leaves out the prefix, which gives a plain DIMACS clause. For example, kind 'e'
// with {4, -7} gives "e 4 -7 0", and n = 0 with no kind gives just "0", the empty clause.
void append_clause(std::string* buf, char kind, const int* lits, int n) {
    if (kind) {
        buf->push_back(kind);
        buf->push_back(' ');
    }
    for (int i = 0; i < n; ++i) {
        append_int(buf, lits[i]);
        buf->push_back(' ');
    }
    *buf += "0\n";
}

// Reads the integers of one line body; false on anything else.
bool parse_ints(std::string_view s, std::vector<int>* out) {
    // Values are appended to `out` without clearing it, and those read before a bad character stay
    // there, so callers clear the vector first and ignore it on false.
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        if (i == s.size()) break;
        bool neg = s[i] == '-';
        if (neg) ++i;
        if (i == s.size() || s[i] < '0' || s[i] > '9') return false;
        long long v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            v = v * 10 + (s[i++] - '0');
            // Checked after every digit, so `v` cannot overflow however long the number is. The
            // magnitude stays within 2147483647, which also keeps INT_MIN out and makes negating a
            // parsed literal well defined.
            if (v > 2147483647) return false;
        }
        out->push_back(static_cast<int>(neg ? -v : v));
    }
    return true;
}

// Takes an output literal to the input's numbering, keeping its sign. With inputOf = {0, 2, 5},
// literal -2 becomes -5. The result 0, which is no literal, reports a variable above outputVars;
// literal 0 also gives 0 through the placeholder in slot 0.
int map_lit(const PrepMap& m, int lit) {
    int v = var_of(lit);
    if (v > m.outputVars) return 0;
    int in = m.inputOf[v];
    return lit > 0 ? in : -in;
}

}  // namespace

void append_int(std::string* out, int value) {
    char buf[12];
    int n = 0;
    // Negating in unsigned arithmetic gives the right magnitude even for INT_MIN, where -value
    // would overflow.
    unsigned u = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Digits come out lowest first and are pushed in reverse below. Testing at the end lets value
    // 0 still produce one digit.
    do {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (value < 0) out->push_back('-');
    while (n) out->push_back(buf[--n]);
}

// Expects a fresh `m`, since clauses are appended to `kept`. With live clauses {2, -5} and {5, 7},
// inputOf becomes {0, 2, 5, 7} and outputVars 3, so the clauses are later written as "1 -2 0" and
// "2 3 0".
void build_map(const Prep& p, PrepMap* m) {
    m->inputVars = p.declaredVars;
    m->inputOf.assign(1, 0);
    std::vector<uint8_t> live(p.varsNum + 1, 0);
    for (uint32_t c = 0; c < p.start.size() && !p.unsat; ++c) {
        if (p.dead[c]) continue;
        const int* cl = clause_lits(p, c);
        for (uint32_t i = 0; i < p.size[c]; ++i) live[var_of(cl[i])] = 1;
        m->kept.insert(m->kept.end(), cl, cl + p.size[c]);
        m->kept.push_back(0);
    }
    // The loop above was skipped, so no variable is live either, and write_formula prints "p cnf 0
    // 1" followed by a lone 0.
    if (p.unsat) m->kept.assign(1, 0); // the empty clause
    for (int v = 1; v <= p.varsNum; ++v)
        if (live[v]) m->inputOf.push_back(v);
    // Slot 0 is a placeholder that lets output variables count from 1, so it is not counted.
    m->outputVars = static_cast<int>(m->inputOf.size()) - 1;
    m->entries = p.stack;
}

bool write_formula(const Prep& p, const PrepMap& m, const std::string& comments, FILE* out) {
    // The inverse of inputOf. Entries left at 0 belong to variables in no kept clause, so the loop
    // over `kept` does not look them up.
    std::vector<int> outputOf(p.varsNum + 1, 0);
    for (int i = 1; i <= m.outputVars; ++i) outputOf[m.inputOf[i]] = i;
    std::string buf = comments;
    int64_t clauses = 0;
    // The problem line needs the clause count before any clause is written, hence a separate pass
    // counting the terminators.
    for (int l : m.kept) clauses += l == 0;
    buf += "p cnf " + std::to_string(m.outputVars) + " " + std::to_string(clauses) + "\n";
    for (int l : m.kept) {
        if (l == 0) {
            buf += "0\n";
            if (!spill(&buf, out, false)) return false;
            continue;
        }
        append_int(&buf, l > 0 ? outputOf[l] : -outputOf[-l]);
        buf.push_back(' ');
    }
    return spill(&buf, out, true);
}

bool write_map(const PrepMap& m, FILE* out) {
    std::string buf = "c satprep reconstruction map\np satprep-map " + std::to_string(m.inputVars) + " " +
                      std::to_string(m.outputVars) + "\n";
    // Long tables are split into lines of 16 variables, so 20 variables give lines of 16 and 4.
    // parse_map joins the lines again in file order, so that order carries the numbering.
    for (int i = 1; i <= m.outputVars; i += 16) {
        int n = std::min(16, m.outputVars - i + 1);
        append_clause(&buf, 'm', &m.inputOf[i], n);
        if (!spill(&buf, out, false)) return false;
    }
    // `from` is the start of the current clause and moves past each terminator. An empty clause
    // has at == from and is written as "k 0".
    for (size_t at = 0, from = 0; at < m.kept.size(); ++at) {
        if (m.kept[at] != 0) continue;
        append_clause(&buf, 'k', m.kept.data() + from, static_cast<int>(at - from));
        from = at + 1;
        if (!spill(&buf, out, false)) return false;
    }
    // Each entry starts with its length, so the next one lies length + 1 further on: [2, 4, -7]
    // takes three slots and is written as "e 4 -7 0".
    for (size_t at = 0; at < m.entries.size(); at += m.entries[at] + 1) {
        append_clause(&buf, 'e', m.entries.data() + at + 1, m.entries[at]);
        if (!spill(&buf, out, false)) return false;
    }
    return spill(&buf, out, true);
}

bool parse_map(std::string_view text, PrepMap* m, std::string* error) {
    *m = PrepMap{};
    m->inputOf.assign(1, 0);
    size_t pos = 0;
    int lineNo = 0;
    bool header = false;
    std::vector<int> ints;
    auto fail = [&](const char* what) {
        *error = "map line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == 'c') continue;
        char kind = line[0];
        ints.clear();
        if (kind == 'p') {
            const std::string_view head = "p satprep-map ";
            // The prefix test must come before substr, which throws when the line is shorter than
            // the prefix. The output cannot have more variables than the input, as each one stands
            // for a distinct input variable.
            if (header || !line.starts_with(head) || !parse_ints(line.substr(head.size()), &ints) ||
                ints.size() != 2 || ints[0] < 0 || ints[1] < 0 || ints[1] > ints[0])
                return fail("malformed header");
            m->inputVars = ints[0];
            m->outputVars = ints[1];
            header = true;
            continue;
        }
        if (!header) return fail("entry before the header");
        if (line.size() < 2 || line[1] != ' ' || !parse_ints(line.substr(2), &ints) || ints.empty() ||
            ints.back() != 0)
            return fail("malformed line");
        ints.pop_back();
        // The final 0 is already removed, so another 0 here would split a clause in two. The upper
        // bound matters because extend_model uses these variables as indices into an array of
        // inputVars + 1 values.
        for (int l : ints)
            if (l == 0 || var_of(l) > m->inputVars) return fail("literal out of range");
        if (kind == 'm') {
            for (int v : ints)
                if (v < 0) return fail("negative variable");
            m->inputOf.insert(m->inputOf.end(), ints.begin(), ints.end());
        } else if (kind == 'k') {
            m->kept.insert(m->kept.end(), ints.begin(), ints.end());
            m->kept.push_back(0);
        } else if (kind == 'e') {
            // extend_model reads the slot after the length as the pivot, so an entry of length 0
            // would make it read into the next entry. An empty 'k' line, in contrast, is a valid
            // empty clause.
            if (ints.empty()) return fail("entry without a pivot");
            m->entries.push_back(static_cast<int>(ints.size()));
            m->entries.insert(m->entries.end(), ints.begin(), ints.end());
        } else {
            return fail("line of no known kind");
        }
    }
    if (!header) return fail("no header");
    // map_lit checks a variable against outputVars alone before indexing inputOf, so a shorter
    // table would be read past its end.
    if (static_cast<int>(m->inputOf.size()) - 1 != m->outputVars) return fail("variable table has the wrong length");
    return true;
}

bool extend_model(const PrepMap& m, const std::vector<int>& outputModel, std::vector<int8_t>* model,
                  std::string* error) {
    model->assign(m.inputVars + 1, 0);
    auto is_true = [&](int l) { return (*model)[var_of(l)] == (l > 0 ? 1 : -1); };
    for (int l : outputModel) {
        int in = map_lit(m, l);
        if (in == 0) {
            *error = "model literal " + std::to_string(l) + " exceeds the simplified formula's variables";
            return false;
        }
        int8_t want = in > 0 ? 1 : -1;
        // Only the opposite value is a conflict; naming the same literal again passes.
        if ((*model)[var_of(in)] == -want) {
            *error = "model assigns variable " + std::to_string(var_of(l)) + " twice";
            return false;
        }
        (*model)[var_of(in)] = want;
    }
    // Gives the zero-based index of the first clause without a true literal, or -1 when there is
    // none. An empty clause always counts as false.
    auto first_false = [&](const std::vector<int>& clauses) -> long {
        long index = 0;
        bool sat = false;
        for (int l : clauses) {
            if (l == 0) {
                if (!sat) return index;
                ++index;
                sat = false;
            } else if (is_true(l)) {
                sat = true;
            }
        }
        return -1;
    };
    long bad = first_false(m.kept);
    if (bad >= 0) {
        *error = "the model falsifies clause " + std::to_string(bad + 1) + " of the simplified formula";
        return false;
    }
    // Every variable has a value from here on (false where none was given),
    // so that an entry satisfied now stays satisfied: entries are replayed
    // last to first, each made true by its pivot when nothing else holds it.
    for (int v = 1; v <= m.inputVars; ++v)
        if ((*model)[v] == 0) (*model)[v] = -1;
    // Lengths stand in front of the entries, so the list can only be walked forwards. The start
    // positions are collected first to allow the replay from the end.
    std::vector<size_t> starts;
    for (size_t at = 0; at < m.entries.size(); at += m.entries[at] + 1) starts.push_back(at);
    for (size_t k = starts.size(); k-- > 0;) {
        size_t at = starts[k];
        int n = m.entries[at];
        bool sat = false;
        for (int i = 1; i <= n && !sat; ++i) sat = is_true(m.entries[at + i]);
        if (!sat) {
            int pivot = m.entries[at + 1];
            (*model)[var_of(pivot)] = pivot > 0 ? 1 : -1;
        }
    }
    // Every entry must hold now; one that does not is a fault of the map.
    for (size_t at : starts) {
        bool sat = false;
        for (int i = 1; i <= m.entries[at] && !sat; ++i) sat = is_true(m.entries[at + i]);
        if (!sat) {
            *error = "the extended model falsifies a reconstruction entry (corrupt map?)";
            return false;
        }
    }
    // The replay may have flipped variables that also occur in kept clauses, so the earlier check
    // no longer vouches for them.
    if (first_false(m.kept) >= 0) {
        *error = "the extended model falsifies a clause of the simplified formula (corrupt map?)";
        return false;
    }
    return true;
}

bool map_proof(const PrepMap& m, std::string_view proof, std::string* mapped, std::string* error) {
    mapped->clear();
    mapped->reserve(proof.size() + proof.size() / 4);
    if (drat_is_binary(proof)) {
        size_t i = 0;
        while (i < proof.size()) {
            char kind = proof[i++];
            if (kind != 'a' && kind != 'd') {
                *error = "binary proof: step " + std::to_string(i - 1) + " is neither an addition nor a deletion";
                return false;
            }
            mapped->push_back(kind);
            for (;;) {
                // A literal is stored in groups of 7 bits, lowest first, with the high bit set on
                // every byte but the last. The bytes 133, 2 give 5 + 2 * 128 = 261, which is
                // variable 130 with the sign bit set, so -130.
                uint64_t u = 0;
                int shift = 0;
                for (;;) {
                    // Shifts run 0, 7, 14, 21, 28, so a literal has at most five bytes. Input that
                    // ends inside a step fails here too, as the terminating 0 is never reached.
                    if (i >= proof.size() || shift > 28) {
                        *error = "binary proof: truncated or oversized literal";
                        return false;
                    }
                    uint8_t b = static_cast<uint8_t>(proof[i++]);
                    u |= static_cast<uint64_t>(b & 127) << shift;
                    shift += 7;
                    if (!(b & 128)) break;
                }
                if (u == 0) break;
                // A value of 1 would be a negated variable 0. The upper bound keeps the variable
                // within int for the cast below.
                if (u < 2 || (u >> 1) > 2147483647u) {
                    *error = "binary proof: bad literal";
                    return false;
                }
                int v = static_cast<int>(u >> 1);
                int in = map_lit(m, (u & 1) ? -v : v);
                if (in == 0) {
                    *error = "proof literal of variable " + std::to_string(v) + " exceeds the simplified formula";
                    return false;
                }
                // lit_index matches the binary encoding, twice the variable plus the sign bit.
                // Literal -100 gives 201, written as the bytes 201 and 1.
                uint32_t w = lit_index(in);
                while (w > 127) {
                    mapped->push_back(static_cast<char>((w & 127) | 128));
                    w >>= 7;
                }
                mapped->push_back(static_cast<char>(w));
            }
            mapped->push_back(0);
        }
        return true;
    }
    size_t pos = 0;
    int lineNo = 0;
    std::vector<int> ints;
    while (pos < proof.size()) {
        size_t end = proof.find('\n', pos);
        if (end == std::string_view::npos) end = proof.size();
        std::string_view line = proof.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i == line.size() || line[i] == 'c') continue;
        // Additions carry no letter in the text format, and append_clause writes no prefix for
        // kind 0.
        char kind = 0;
        if (line[i] == 'd') {
            kind = 'd';
            ++i;
        }
        ints.clear();
        if (!parse_ints(line.substr(i), &ints) || ints.empty() || ints.back() != 0) {
            *error = "proof line " + std::to_string(lineNo) + ": malformed";
            return false;
        }
        ints.pop_back();
        for (int& l : ints) {
            // Replaces the literal in place through the reference while testing the result, so
            // `ints` holds input literals once the loop ends. A lone "0" leaves `ints` empty and
            // passes through as the empty clause.
            if (l == 0 || (l = map_lit(m, l)) == 0) {
                *error = "proof line " + std::to_string(lineNo) + ": literal out of range";
                return false;
            }
        }
        append_clause(mapped, kind, ints.data(), static_cast<int>(ints.size()));
    }
    return true;
}
