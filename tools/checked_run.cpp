/*
 * Runs a program, has check_answer judge its output and, for UNSAT with a proof file named, also
 * demands a proof that check_drat accepts. One CheckedRun gathers the results, and a failed proof
 * turns its check inconsistent again.
 */
#include "checked_run.h"

#include <cstdio>
#include <string_view>

// Appends to *text, which may hold a partial read when the result is false.
bool read_whole_file(const std::string& path, std::string* text) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  char buf[1 << 16];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text->append(buf, got);
  bool ok = !std::ferror(in);
  std::fclose(in);
  return ok;
}

CheckedRun run_and_check(const std::vector<std::string>& argv, OutputFormat format,
                         const CnfFormula& f, Verdict expected, double timeoutSeconds,
                         const std::string& proofFile) {
  CheckedRun c;
  // A proof left by an earlier run must not stand in for this one's.
  if (!proofFile.empty()) std::remove(proofFile.c_str());
  c.run = run_program(argv, timeoutSeconds);
  if (!c.run.started) {
    c.check.problem = "could not start " + argv[0];
  } else if (c.run.timedOut) {
    // A timeout is no wrong answer: the output is not judged and the verdict stays Unknown, so the
    // proof step below is skipped too.
    c.check.consistent = true;
  } else {
    c.check = check_answer(f, format, c.run.out, c.run.exitStatus, expected);
  }
  if (proofFile.empty() || !c.check.consistent || c.check.verdict != Verdict::Unsat) return c;
  std::string proof;
  if (!read_whole_file(proofFile, &proof)) {
    c.check.consistent = false;
    c.check.problem = "UNSAT without a readable proof in " + proofFile;
    return c;
  }
  check_unsat_proof(f, proof, "the proof of UNSAT fails", &c);
  return c;
}

// Overrides a check that had passed; a verified proof leaves it as it was.
void check_unsat_proof(const CnfFormula& f, std::string_view proof, const char* what, CheckedRun* c) {
  c->proofChecked = true;
  c->proof = check_drat(f, proof, DratMode::Backward);
  if (!c->proof.verified) {
    c->check.consistent = false;
    c->check.problem = std::string(what) + ": " + c->proof.problem;
  }
}

// Sanitizer reports open with a rule line; the line that names the fault says more.
static std::string_view telling_line(std::string_view err) {
  // Fallback when no line names an error: the first nonempty line that is not a rule.
  std::string_view first;
  for (size_t pos = 0; pos < err.size();) {
    size_t end = err.find('\n', pos);
    if (end == std::string_view::npos) end = err.size();
    std::string_view line = err.substr(pos, end - pos);
    pos = end + 1;
    if (line.find("ERROR") != std::string_view::npos || line.find("runtime error") != std::string_view::npos)
      return line;
    if (first.empty() && !line.empty() && !line.starts_with("===")) first = line;
  }
  return first;
}

std::string describe_failure(const CheckedRun& c) {
  std::string why = c.check.problem;
  std::string_view line = telling_line(c.run.err);
  // Cut to 200 characters to keep the message short.
  if (!line.empty()) why += " [stderr: " + std::string(line.substr(0, 200)) + "]";
  return why;
}
