/*
 * Turns a solver's raw output into a verdict and model, and writes such an answer back as text.
 * The checker runs first, and the model is parsed only from output it found consistent with a SAT
 * verdict. That order lets the parser do without error reports of its own.
 */
#include "answer.h"

#include <charconv>
#include <cstdio>

namespace {

// The literals of the v lines of an output the checker accepted, so every
// token is a literal or the closing 0.
std::vector<int> model_of(std::string_view out) {
    std::vector<int> model;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        if (end == std::string_view::npos) end = out.size();
        std::string_view line = out.substr(pos, end - pos);
        // Without a final newline this goes one past the size, which ends the loop.
        pos = end + 1;
        if (!line.starts_with('v')) continue;
        const char *p = line.data() + 1, *stop = line.data() + line.size();
        while (p < stop) {
            while (p < stop && (*p == ' ' || *p == '\t'))
                ++p;
            int lit = 0;
            auto [next, ec] = std::from_chars(p, stop, lit);
            // Blanks at the end of a line leave nothing to parse, and that error moves on to the
            // next line.
            if (ec != std::errc()) break;
            if (lit != 0) model.push_back(lit);
            p = next;
        }
    }
    return model;
}

} // namespace

bool judge_solver_output(const CnfFormula &f, std::string_view output, int exitStatus,
                         SolverAnswer *answer, std::string *problem) {
    CheckResult r = check_answer(f, OutputFormat::Velmora, output, exitStatus, Verdict::Unknown);
    if (!r.consistent) {
        *problem = r.problem;
        // The caller's answer is left untouched here.
        return false;
    }
    answer->verdict = r.verdict;
    answer->model = r.verdict == Verdict::Sat ? model_of(output) : std::vector<int>{};
    return true;
}

std::string answer_text(const SolverAnswer &a) {
    std::string text = "s ";
    text += a.verdict == Verdict::Sat     ? "SATISFIABLE\n"
            : a.verdict == Verdict::Unsat ? "UNSATISFIABLE\n"
                                          : "UNKNOWN\n";
    if (a.verdict != Verdict::Sat) return text;
    std::string line = "v";
    char lit_text[16];
    for (int lit : a.model) {
        int n = std::snprintf(lit_text, sizeof lit_text, " %d", lit);
        // The length is tested before the literal is added, so wrapped lines hold at most 78
        // characters; the closing " 0" can bring the last one to 80. An empty model gives "v 0".
        if (line.size() + static_cast<size_t>(n) > 78) {
            text.append(line).push_back('\n');
            line.resize(1); // keeps the "v"
        }
        line.append(lit_text, static_cast<size_t>(n));
    }
    text.append(line).append(" 0\n");
    return text;
}

void print_answer(const SolverAnswer &a) {
    std::string text = answer_text(a);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int answer_exit_status(Verdict v) {
    return v == Verdict::Sat ? 10 : v == Verdict::Unsat ? 20 : 0;
}
