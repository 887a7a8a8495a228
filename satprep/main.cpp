// satprep: simplifies a CNF formula, extends models of the result to the
// input and maps proofs over the result back to the input's numbering.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "answer_check.h"
#include "cnf_input.h"
#include "mapfile.h"
#include "simplify.h"

namespace {

// 10 and 20 are the exit codes SAT solvers conventionally use, so scripts can treat a decided run
// like a solver's. kInputError also covers bad usage and failed writes, and kWritten also covers
// an unknown verdict in run_extend.
enum ExitStatus { kWritten = 0, kInputError = 1, kSatisfiable = 10, kUnsatisfiable = 20 };

int usage() {
    std::fprintf(stderr,
                 "usage: satprep IN [-o OUT.cnf] [--map MAP] [--proof PROOF] [--binary-proof]\n"
                 "               [--time-limit SECONDS] [-q]\n"
                 "       satprep --extend MAP [SOLVER_OUTPUT]\n"
                 "       satprep --map-proof MAP SOLVER_PROOF [-o FILE]\n");
    return kInputError;
}

// Appends to `text` without clearing it, so callers pass an empty string. "-" selects standard
// input, which is left open.
bool slurp(const char* path, std::string* text) {
    FILE* in = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
    if (!in) return false;
    char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text->append(buf, got);
    // fread returns 0 at end of file and on an error alike; ferror tells the two apart, so a
    // partial read is not taken for the whole file.
    bool ok = !std::ferror(in);
    if (in != stdin) std::fclose(in);
    return ok;
}

// Prints its own message on failure, so callers just return kInputError.
bool read_map_file(const char* path, PrepMap* m) {
    std::string text, error;
    if (!slurp(path, &text)) {
        std::fprintf(stderr, "satprep: cannot read %s\n", path);
        return false;
    }
    if (!parse_map(text, m, &error)) {
        std::fprintf(stderr, "satprep: %s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

// `model` is indexed by variable and slot 0 is skipped. A value of 0 prints as a negative literal,
// so {0, 1, -1, 0} gives "v 1 -2 -3 0".
void print_model(const std::vector<int8_t>& model) {
    std::string out = "s SATISFIABLE\n";
    std::string line = "v";
    for (size_t v = 1; v < model.size(); ++v) {
        line.push_back(' ');
        append_int(&line, model[v] > 0 ? static_cast<int>(v) : -static_cast<int>(v));
        // Tested after the append, so a line may pass 70 characters by part of one literal but no
        // literal is split across lines.
        if (line.size() > 70) {
            out.append(line);
            out.push_back('\n');
            line.assign(1, 'v');
        }
    }
    // The last line is written even when it is a bare "v", because the closing 0 belongs on a v
    // line; a model without variables gives "v 0".
    out.append(line);
    out.append(" 0\n");
    std::fwrite(out.data(), 1, out.size(), stdout);
}

int run_extend(const char* mapPath, const char* outputPath) {
    PrepMap m;
    if (!read_map_file(mapPath, &m)) return kInputError;
    std::string output;
    if (!slurp(outputPath, &output)) {
        std::fprintf(stderr, "satprep: cannot read %s\n", outputPath);
        return kInputError;
    }
    // velmora and crandelvox's o 1 to 3 forms have an s line; its report does not.
    bool statusLines = output.starts_with("s ") || output.find("\ns ") != std::string::npos;
    Verdict verdict;
    std::vector<int> lits;
    std::string problem;
    if (!read_answer(output, statusLines ? OutputFormat::Velmora : OutputFormat::Crandelvox, &verdict, &lits,
                     &problem)) {
        std::fprintf(stderr, "satprep: %s: %s\n", outputPath, problem.c_str());
        return kInputError;
    }
    // Simplification preserves satisfiability, so this verdict holds for the input as it stands
    // and needs no reconstruction.
    if (verdict == Verdict::Unsat) {
        std::printf("s UNSATISFIABLE\n");
        return kUnsatisfiable;
    }
    if (verdict == Verdict::Unknown) {
        std::printf("s UNKNOWN\n");
        return kWritten;
    }
    std::vector<int8_t> model;
    // `lits` uses the simplified formula's numbering; the map turns it into a model over the
    // input's variables. A failure here is reported against the solver output, since the map has
    // already parsed.
    if (!extend_model(m, lits, &model, &problem)) {
        std::fprintf(stderr, "satprep: %s: %s\n", outputPath, problem.c_str());
        return kInputError;
    }
    print_model(model);
    return kSatisfiable;
}

int run_map_proof(const char* mapPath, const char* proofPath, const char* outPath) {
    PrepMap m;
    if (!read_map_file(mapPath, &m)) return kInputError;
    std::string proof, mapped, error;
    if (!slurp(proofPath, &proof)) {
        std::fprintf(stderr, "satprep: cannot read %s\n", proofPath);
        return kInputError;
    }
    if (!map_proof(m, proof, &mapped, &error)) {
        std::fprintf(stderr, "satprep: %s: %s\n", proofPath, error.c_str());
        return kInputError;
    }
    // Opened after the mapping has succeeded, so a malformed proof does not truncate an existing
    // output file.
    FILE* out = outPath ? std::fopen(outPath, "wb") : stdout;
    if (!out) {
        std::fprintf(stderr, "satprep: cannot write %s\n", outPath);
        return kInputError;
    }
    bool ok = std::fwrite(mapped.data(), 1, mapped.size(), out) == mapped.size();
    // Buffered data may fail to reach the disk until the flush or close, so that result counts
    // too. `&=` does not short-circuit, so the file is closed even after a short write.
    ok &= (out == stdout ? std::fflush(out) : std::fclose(out)) == 0;
    if (!ok) {
        std::fprintf(stderr, "satprep: cannot write %s\n", outPath ? outPath : "standard output");
        return kInputError;
    }
    return kWritten;
}

// Each line starts with "c ", which makes the text valid both as a log on stderr and as DIMACS
// comments for write_formula.
std::string summary(const Prep& p, const PrepMap& m, int inputClauses, double seconds) {
    const PrepStats& s = p.stats;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "c satprep: %d variables, %d clauses in; %d variables, %lld clauses out\n"
                  "c removed variables: %lld fixed, %lld substituted (%lld gate pairs merged), %lld eliminated (%lld by gates: "
                  "%lld and/or, %lld xor, %lld if-then-else; %lld by XOR sums)\n"
                  "c removed clauses: %lld satisfied, %lld tautologies, %lld subsumed; added %lld resolvents\n"
                  "c removed literals: %lld false, %lld duplicate, %lld strengthened\n"
                  "c rounds %d, %.3f s%s%s\n",
                  p.declaredVars, inputClauses, m.outputVars, static_cast<long long>(p.liveClauses),
                  static_cast<long long>(s.fixed), static_cast<long long>(s.substituted),
                  static_cast<long long>(s.congruent),
                  static_cast<long long>(s.eliminated), static_cast<long long>(s.gates),
                  static_cast<long long>(s.andGates), static_cast<long long>(s.xorGates),
                  static_cast<long long>(s.iteGates), static_cast<long long>(s.xorSums),
                  static_cast<long long>(s.satisfiedRemoved),
                  static_cast<long long>(s.tautologies), static_cast<long long>(s.subsumed),
                  static_cast<long long>(s.resolvents), static_cast<long long>(s.falseLitsRemoved),
                  static_cast<long long>(s.duplicateLits), static_cast<long long>(s.strengthened), s.rounds,
                  seconds, s.budgetHit ? ", a step budget ran out" : "", s.timeHit ? ", time limit reached" : "");
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // The two other modes are recognised only as the first argument. Without their operands they
    // fall through to the option loop, which rejects them as unknown options and prints the usage.
    if (argc >= 3 && std::strcmp(argv[1], "--extend") == 0) {
        if (argc > 4) return usage();
        return run_extend(argv[2], argc == 4 ? argv[3] : "-");
    }
    if (argc >= 4 && std::strcmp(argv[1], "--map-proof") == 0) {
        const char* out = nullptr;
        if (argc == 6 && std::strcmp(argv[4], "-o") == 0) out = argv[5];
        else if (argc != 4) return usage();
        return run_map_proof(argv[2], argv[3], out);
    }
    const char *in = nullptr, *outPath = nullptr, *mapPath = nullptr, *proofPath = nullptr;
    bool binaryProof = false, quiet = false;
    // In seconds, about 31 years: in effect no limit.
    double timeLimit = 1e9;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool hasValue = i + 1 < argc;
        // An option that lacks its value fails this test and, as it starts with "-", ends at
        // usage(). The value itself is taken unchecked, even when it looks like an option.
        if (a == "-o" && hasValue) outPath = argv[++i];
        else if (a == "--map" && hasValue) mapPath = argv[++i];
        else if (a == "--proof" && hasValue) proofPath = argv[++i];
        else if (a == "--binary-proof") binaryProof = true;
        else if (a == "-q") quiet = true;
        else if (a == "--time-limit" && hasValue) {
            char* end = nullptr;
            timeLimit = std::strtod(argv[++i], &end);
            // A nonzero *end means trailing text, as in "5s". The negated comparison also rejects
            // NaN, which `timeLimit < 0` would let through.
            if (*end || !(timeLimit >= 0)) return usage();
        } else if (!in && (a == "-" || !a.starts_with("-"))) in = argv[i];
        else return usage();
    }
    if (!in) return usage();
    // The reported time includes reading and loading, whereas simplify receives the full limit
    // regardless of how long those took.
    auto started = std::chrono::steady_clock::now();
    CnfFormula f;
    std::string error;
    // Read as the solvers read it: compressed or piped, and whatever either
    // solver takes, with a warning where only one of them would.
    std::vector<std::string> warnings;
    const bool read = read_cnf_input(in, CnfDialect::Lenient, &f, &error, &warnings);
    // Printed before the result is tested, so warnings appear even when reading fails.
    for (const std::string& w : warnings) std::fprintf(stderr, "c warning: %s\n", w.c_str());
    if (!read) {
        std::fprintf(stderr, "c %s\n", error.c_str());
        return kInputError;
    }
    // Counted now because `f` is moved into the Prep below.
    int inputClauses = clause_count(f);
    Prep p;
    // Opening the proof first makes an unwritable path fail before the long work. --binary-proof
    // has no effect without --proof.
    if (proofPath) {
        p.proof.out = std::fopen(proofPath, "wb");
        p.proof.binary = binaryProof;
        if (!p.proof.out) {
            std::fprintf(stderr, "c cannot write %s\n", proofPath);
            return kInputError;
        }
    }
    prep_load(&p, std::move(f));
    simplify(&p, timeLimit);
    // Must precede fclose, so that steps still buffered in the Prep reach the file. A failed close
    // returns before any verdict is printed, so no answer is announced with an incomplete proof.
    proof_flush(&p);
    if (p.proof.out && std::fclose(p.proof.out) != 0) {
        std::fprintf(stderr, "c cannot write %s\n", proofPath);
        return kInputError;
    }
    PrepMap m;
    // Needs the final state of the Prep: the output, the map file and the model below all rely on
    // this one numbering.
    build_map(p, &m);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string comments = summary(p, m, inputClauses, seconds);
    // -q silences stderr only; the same text is still passed to write_formula.
    if (!quiet) std::fputs(comments.c_str(), stderr);
    // With no clauses left, any assignment satisfies what remains, so no solver is needed.
    bool decided = p.unsat || p.liveClauses == 0;
    // A decided formula is written only on request with -o, which keeps standard output free for
    // the answer. An undecided one without -o goes to standard output.
    if (outPath || !decided) {
        FILE* out = outPath ? std::fopen(outPath, "wb") : stdout;
        bool ok = out && write_formula(p, m, comments, out);
        if (out) ok &= (out == stdout ? std::fflush(out) : std::fclose(out)) == 0;
        if (!ok) {
            std::fprintf(stderr, "c cannot write %s\n", outPath ? outPath : "standard output");
            return kInputError;
        }
    }
    if (mapPath) {
        FILE* out = std::fopen(mapPath, "wb");
        bool ok = out && write_map(m, out);
        if (out) ok &= std::fclose(out) == 0;
        if (!ok) {
            std::fprintf(stderr, "c cannot write %s\n", mapPath);
            return kInputError;
        }
    }
    // Comes before the test of `decided`, which is true for this case as well and would go on to
    // print a model.
    if (p.unsat) {
        std::printf("s UNSATISFIABLE\n");
        return kUnsatisfiable;
    }
    if (decided) {
        std::vector<int8_t> model;
        // The empty list stands for the solver's literals: no clause constrains the remaining
        // variables, so the model is rebuilt from the map alone.
        if (!extend_model(m, {}, &model, &error)) {
            std::fprintf(stderr, "c %s\n", error.c_str());
            return kInputError;
        }
        print_model(model);
        return kSatisfiable;
    }
    // Undecided: the simplified formula has been written and still needs a solver.
    return kWritten;
}
