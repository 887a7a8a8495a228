// satcheck: checks a DRAT proof of unsatisfiability on its own, or judges a
// program's answer (with the proof of an UNSAT answer when one is given).
// See kUsage for the command lines and exit statuses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "answer_check.h"
#include "cnf_input.h"
#include "drat_check.h"

namespace {

// Parses the command line, loads the formula, then takes one of two paths by how many file names
// were given. One name leads straight to the proof check. Two names mean the second file's text is
// judged first, and a proof is opened only if that judgement is consistent and says UNSAT. Both
// paths share the same proof step, which also writes the optional core and LRAT files, but they
// map its status to different messages and exit codes.
const char kUsage[] =
    "usage: satcheck --proof PROOF [--forward] [--core FILE] [--lrat FILE] FILE.cnf\n"
    "       satcheck [--exit N] [--expect SAT|UNSAT] [--format auto|velmora|crandelvox]\n"
    "                [--proof PROOF [--forward] [--core FILE] [--lrat FILE]] FILE.cnf OUTPUT\n"
    "       satcheck --help\n"
    "\n"
    "The first form checks PROOF, a DRAT proof (text or binary, told apart by\n"
    "content) that FILE.cnf is unsatisfiable: it prints \"s VERIFIED\" and exits 0,\n"
    "or prints \"s NOT VERIFIED\" with the failing step and exits 1.\n"
    "\n"
    "The second form judges OUTPUT, a program's standard output (\"-\": standard\n"
    "input): velmora's, crandelvox's report or its o 1, o 2, o 3 forms, satfolio's,\n"
    "or any solver's \"s\" and \"v\" lines, recognised without --format. It prints\n"
    "\"OK <verdict>\" and exits 0, or \"WRONG: <why>\" and exits 1. An UNSAT answer\n"
    "must then come with a PROOF the checker accepts.\n"
    "\n"
    "  --proof PROOF   the DRAT proof of unsatisfiability\n"
    "  --forward       check every lemma as it is added (default: only the lemmas\n"
    "                  the final conflict needs, last to first)\n"
    "  --core FILE     write the input clauses the proof used, as DIMACS (an\n"
    "                  unsatisfiable core); only when the proof is verified\n"
    "  --lrat FILE     write the checked proof as LRAT with clause hints (input\n"
    "                  clauses are 1..m in file order); only when verified\n"
    "  --exit N        the program's exit status: 10 goes with SAT, 20 with UNSAT,\n"
    "                  0 with UNKNOWN (not checked when left out)\n"
    "  --expect V      the known answer, SAT or UNSAT\n"
    "  --format F      read OUTPUT as F: velmora (its model must list every\n"
    "                  variable), crandelvox, or auto (the default)\n"
    "  --help          print this text and exit 0\n"
    "\n"
    "Exit status 2: a usage error, or a file that cannot be read or written.\n";

// Returns the exit status so that main can report and leave in one statement.
int usage_error(const char *why) {
    std::fprintf(stderr, "satcheck: %s\n%s", why, kUsage);
    return 2;
}

// Appends the whole of a file, or of standard input for "-", to *text. On a read error the bytes
// read so far stay in *text, so callers use it only after a true result.
bool slurp(const char *path, std::string *text) {
    // Binary mode keeps the bytes unchanged, which a binary proof depends on.
    FILE *in = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
    if (!in) return false;
    char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0)
        text->append(buf, got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    bool ok = !std::ferror(in);
    if (in != stdin) std::fclose(in);
    return ok;
}

// The pointers refer to argv strings and are not owned; null means the option was not given. A
// repeated option overwrites the earlier value.
struct Options {
    OutputFormat format = OutputFormat::Auto;
    int exitStatus = kExitNotGiven;
    // Unknown stands for no expected answer.
    Verdict expected = Verdict::Unknown;
    const char *proof = nullptr;
    DratMode mode = DratMode::Backward;
    const char *core = nullptr;
    const char *lrat = nullptr;
    const char *files[2] = {nullptr, nullptr};
    int nfiles = 0;
};

// Failed means the check ran and rejected the proof. Unreadable and WriteError are file trouble,
// kept apart because main gives them other exit statuses.
enum class ProofStatus { Verified, Failed, Unreadable, WriteError };

// The result is filled in only once the proof has been read and the LRAT file, if wanted, opened;
// the default status covers the earliest return.
struct ProofRun {
    ProofStatus status = ProofStatus::Unreadable;
    DratResult result;
};

// Checks the proof named in `o` against the formula and writes the core and
// LRAT files asked for (only for a verified proof). A write error is
// reported on standard error; an unreadable proof is left to the caller.
ProofRun run_proof(const Options &o, const CnfFormula &formula) {
    ProofRun run;
    std::string proof;
    if (!slurp(o.proof, &proof)) return run;
    // Set in advance so that each early return below reports a write error; only the last
    // assignment replaces it.
    run.status = ProofStatus::WriteError;
    FILE *lrat = nullptr;
    // Opened before the check, because the checker is handed the open stream, and an unwritable
    // path then ends the run before any checking is done.
    if (o.lrat && !(lrat = std::fopen(o.lrat, "wb"))) {
        std::fprintf(stderr, "satcheck: cannot write %s\n", o.lrat);
        return run;
    }
    std::vector<uint32_t> core;
    DratOutputs outputs;
    outputs.core = o.core ? &core : nullptr;
    outputs.lrat = lrat;
    run.result = check_drat(formula, proof, o.mode, outputs);
    bool written = true;
    if (lrat) {
        // Buffered data may reach the disk only at fclose, so its result counts as part of the
        // write.
        written = std::fclose(lrat) == 0;
        // A failed check leaves no half-written certificate behind.
        if (!run.result.verified || !written) std::remove(o.lrat);
    }
    if (o.core && run.result.verified) {
        std::string text = dimacs_subset(formula, core);
        FILE *out = std::fopen(o.core, "wb");
        // The earlier value of written comes last in both conditions: the core is still written
        // and its file closed after an LRAT failure, yet that failure is not forgotten.
        written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size() && written;
        if (out) written = std::fclose(out) == 0 && written;
    }
    // A write error outranks a verified proof: the status stays WriteError, and main exits 2
    // without printing a verdict.
    if (!written) {
        std::fprintf(stderr, "satcheck: cannot write %s\n", o.lrat ? o.lrat : o.core);
        return run;
    }
    run.status = run.result.verified ? ProofStatus::Verified : ProofStatus::Failed;
    return run;
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // An option that lacks its value matches no branch that needs one and ends up as an
        // unexpected argument.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--format" && hasValue) {
            if (!parse_output_format(argv[++i], &o.format))
                return usage_error("--format takes auto, velmora or crandelvox");
        } else if (arg == "--exit" && hasValue) {
            char *end = nullptr;
            o.exitStatus = static_cast<int>(std::strtol(argv[++i], &end, 10));
            // Rejects trailing text and empty input: for "10x" end stops at the x, and for "" it
            // never moves from the start.
            if (*end != '\0' || end == argv[i]) return usage_error("--exit takes a number");
        } else if (arg == "--expect" && hasValue) {
            if (!parse_verdict_name(argv[++i], &o.expected))
                return usage_error("--expect takes SAT or UNSAT");
        } else if (arg == "--proof" && hasValue) {
            o.proof = argv[++i];
        } else if (arg == "--core" && hasValue) {
            o.core = argv[++i];
        } else if (arg == "--lrat" && hasValue) {
            o.lrat = argv[++i];
        } else if (arg == "--forward") {
            o.mode = DratMode::Forward;
        } else if (o.nfiles < 2 && (arg == "-" || !arg.starts_with("--"))) {
            // Order matters: the first name is the formula, the second the OUTPUT. A third name
            // falls through to the error below.
            o.files[o.nfiles++] = argv[i];
        } else {
            std::string why = "unexpected argument " + std::string(arg);
            return usage_error(why.c_str());
        }
    }
    if (o.nfiles == 0) return usage_error("no formula named");
    if (o.nfiles == 1 && !o.proof) return usage_error("a formula alone needs --proof or an OUTPUT");
    if ((o.core || o.lrat) && !o.proof) return usage_error("--core and --lrat need --proof");
    if ((o.core || o.lrat) && o.mode == DratMode::Forward)
        return usage_error("--core and --lrat come from the backward check, not --forward");

    CnfFormula formula;
    std::string error;
    // Compressed formulas are read as the solvers read them.
    if (!read_cnf_input(o.files[0], CnfDialect::Strict, &formula, &error)) {
        std::fprintf(stderr, "satcheck: %s\n", error.c_str());
        return 2;
    }

    // With no OUTPUT to judge, the proof is the whole question, so an unreadable one is a file
    // error with status 2.
    if (o.nfiles == 1) {
        ProofRun run = run_proof(o, formula);
        switch (run.status) {
        case ProofStatus::Verified:
            std::printf("s VERIFIED\nc %s\n", drat_summary(run.result).c_str());
            return 0;
        case ProofStatus::Failed:
            std::printf("s NOT VERIFIED\nc %s\nc %s\n", run.result.problem.c_str(),
                        drat_summary(run.result).c_str());
            return 1;
        case ProofStatus::Unreadable:
            std::fprintf(stderr, "satcheck: cannot read the proof %s\n", o.proof);
            return 2;
        case ProofStatus::WriteError:
            return 2;
        }
        return 2;
    }

    std::string output;
    if (!slurp(o.files[1], &output)) {
        std::fprintf(stderr, "satcheck: cannot read %s\n", o.files[1]);
        return 2;
    }
    CheckResult r = check_answer(formula, o.format, output, o.exitStatus, o.expected);
    if (!r.consistent) {
        std::printf("WRONG: %s\n", r.problem.c_str());
        return 1;
    }
    // For a SAT or UNKNOWN answer the proof is never opened, and no core or LRAT file is written.
    if (o.proof && r.verdict == Verdict::Unsat) {
        ProofRun run = run_proof(o, formula);
        // Here an unreadable proof counts against the judged answer and exits 1, unlike the 2 of
        // the first form.
        if (run.status == ProofStatus::Unreadable) {
            std::printf("WRONG: UNSAT without a readable proof: cannot read %s\n", o.proof);
            return 1;
        }
        if (run.status == ProofStatus::WriteError) return 2;
        if (run.status == ProofStatus::Failed) {
            std::printf("WRONG: the proof of UNSAT fails: %s\n%s\n", run.result.problem.c_str(),
                        drat_summary(run.result).c_str());
            return 1;
        }
        std::printf("OK %s\n%s\n", verdict_name(r.verdict), drat_summary(run.result).c_str());
        return 0;
    }
    std::printf("OK %s\n", verdict_name(r.verdict));
    return 0;
}
