// satcheck: is a program's answer consistent with the formula?
//   satcheck --format velmora|crandelvox --exit N [--expect SAT|UNSAT]
//            [--proof FILE [--forward]] FILE.cnf OUTPUT
// OUTPUT is the program's standard output ("-" reads it from standard input).
// With --proof, an UNSAT answer must come with a DRAT proof in FILE that the
// proof checker accepts (checked backward, or every lemma with --forward).
// Prints "OK <verdict>" (and a line about the proof) and exits 0, or
// "WRONG: <why>" and exits 1; 2 for usage errors and formulas it cannot read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "answer_check.h"
#include "drat_check.h"

static int usage() {
  std::fprintf(stderr, "usage: satcheck --format velmora|crandelvox --exit N [--expect SAT|UNSAT]\n"
                       "                [--proof FILE [--forward]] FILE.cnf OUTPUT\n");
  return 2;
}

static bool slurp(const char* path, std::string* text) {
  FILE* in = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
  if (!in) return false;
  char buf[1 << 16];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text->append(buf, got);
  if (in != stdin) std::fclose(in);
  return true;
}

int main(int argc, char** argv) {
  OutputFormat format = OutputFormat::Velmora;
  bool haveFormat = false, haveExit = false;
  int exitStatus = 0;
  Verdict expected = Verdict::Unknown;
  const char* proofFile = nullptr;
  DratMode proofMode = DratMode::Backward;
  const char* files[2] = {nullptr, nullptr};
  int nfiles = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--format" && i + 1 < argc) {
      if (!parse_output_format(argv[++i], &format)) return usage();
      haveFormat = true;
    } else if (arg == "--exit" && i + 1 < argc) {
      char* end = nullptr;
      exitStatus = static_cast<int>(std::strtol(argv[++i], &end, 10));
      if (*end != '\0') return usage();
      haveExit = true;
    } else if (arg == "--expect" && i + 1 < argc) {
      if (!parse_verdict_name(argv[++i], &expected)) return usage();
    } else if (arg == "--proof" && i + 1 < argc) {
      proofFile = argv[++i];
    } else if (arg == "--forward") {
      proofMode = DratMode::Forward;
    } else if (nfiles < 2 && (arg == "-" || !arg.starts_with("--"))) {
      files[nfiles++] = argv[i];
    } else {
      return usage();
    }
  }
  if (!haveFormat || !haveExit || nfiles != 2) return usage();

  CnfFormula formula;
  std::string error;
  if (!read_cnf_file(files[0], &formula, &error)) {
    std::fprintf(stderr, "satcheck: %s: %s\n", files[0], error.c_str());
    return 2;
  }
  std::string output;
  if (!slurp(files[1], &output)) {
    std::fprintf(stderr, "satcheck: cannot read %s\n", files[1]);
    return 2;
  }
  CheckResult r = check_answer(formula, format, output, exitStatus, expected);
  if (!r.consistent) {
    std::printf("WRONG: %s\n", r.problem.c_str());
    return 1;
  }
  if (proofFile && r.verdict == Verdict::Unsat) {
    std::string proof;
    if (!slurp(proofFile, &proof)) {
      std::printf("WRONG: UNSAT without a readable proof: cannot read %s\n", proofFile);
      return 1;
    }
    DratResult p = check_drat(formula, proof, proofMode);
    if (!p.verified) {
      std::printf("WRONG: the proof of UNSAT fails: %s\n%s\n", p.problem.c_str(), drat_summary(p).c_str());
      return 1;
    }
    std::printf("OK %s\n%s\n", verdict_name(r.verdict), drat_summary(p).c_str());
    return 0;
  }
  std::printf("OK %s\n", verdict_name(r.verdict));
  return 0;
}
