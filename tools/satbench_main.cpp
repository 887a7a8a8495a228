// satbench: both programs over a benchmark folder, every finished answer
// checked against the input and the manifest's expected answer.
//   satbench [--velmora BIN] [--crandelvox BIN] [--strategy K] --bench DIR
//            [--limit SECONDS] [--max-minisat SECONDS] [--verbose]
// DIR holds the .cnf files and manifest.tsv (columns file, expected,
// minisat_s by header name). --max-minisat keeps only the files minisat
// solved within that time. A file whose expected answer is UNKNOWN is judged
// by the two programs against each other: an UNSAT answer beside a checked
// model is wrong. Exits 1 when any answer is wrong.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "checked_run.h"
#include "manifest.h"

namespace {

struct Tally {
  long files = 0, sat = 0, unsat = 0, unknown = 0, killed = 0, wrong = 0;
  double cpu = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string velmora, crandelvox, bench, strategy = "0";
  int limit = 60;
  double maxMinisat = -1;
  bool verbose = false, bad = false;
  for (int i = 1; i < argc && !bad; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--velmora" && hasValue) velmora = argv[++i];
    else if (a == "--crandelvox" && hasValue) crandelvox = argv[++i];
    else if (a == "--strategy" && hasValue) strategy = argv[++i];
    else if (a == "--bench" && hasValue) bench = argv[++i];
    else if (a == "--limit" && hasValue) limit = std::atoi(argv[++i]);
    else if (a == "--max-minisat" && hasValue) maxMinisat = std::atof(argv[++i]);
    else if (a == "--verbose") verbose = true;
    else bad = true;
  }
  if (bad || bench.empty() || limit <= 0 || (velmora.empty() && crandelvox.empty())) {
    std::fprintf(stderr,
                 "usage: satbench [--velmora BIN] [--crandelvox BIN] [--strategy K] --bench DIR\n"
                 "                [--limit SECONDS] [--max-minisat SECONDS] [--verbose]\n");
    return 2;
  }
  for (const std::string* bin : {&velmora, &crandelvox}) {
    if (!bin->empty() && access(bin->c_str(), X_OK) != 0) {
      std::fprintf(stderr, "satbench: program not built: %s is missing or not executable\n", bin->c_str());
      return 1;
    }
  }
  std::vector<ManifestEntry> entries;
  if (!std::filesystem::is_directory(bench)) {
    std::fprintf(stderr, "satbench: no benchmark folder %s\n", bench.c_str());
    return 1;
  }
  if (!read_manifest(bench + "/manifest.tsv", &entries)) {
    std::fprintf(stderr, "satbench: %s has no readable manifest.tsv (columns file and expected)\n", bench.c_str());
    return 1;
  }

  // The program's own limit ends the run; the outer one only catches a
  // program that ignores it (crandelvox looks at the clock between search runs).
  const double outer = 2.0 * limit + 10;
  Tally vel, cran;
  long unreadable = 0, agreed = 0, undecided = 0;
  for (const ManifestEntry& e : entries) {
    if (maxMinisat >= 0 && e.minisatSeconds > maxMinisat) continue;
    std::string path = bench + "/" + e.file;
    CnfFormula f;
    std::string error;
    if (!read_cnf_file(path.c_str(), &f, &error)) {
      std::printf("SKIP %s: %s\n", e.file.c_str(), error.c_str());
      ++unreadable;
      continue;
    }
    struct Run {
      const char* name;
      OutputFormat format;
      std::vector<std::string> argv;
      Tally* tally;
    };
    std::vector<Run> runs;
    if (!velmora.empty())
      runs.push_back({"velmora", OutputFormat::Velmora, {velmora, path, "-cutOff", std::to_string(limit)}, &vel});
    if (!crandelvox.empty())
      runs.push_back({"crandelvox", OutputFormat::Crandelvox,
                      {crandelvox, path, "s", strategy, "t", std::to_string(limit)}, &cran});
    std::vector<CheckedRun> checked;
    for (const Run& r : runs) checked.push_back(run_and_check(r.argv, r.format, f, e.expected, outer));
    bool modelSeen = false;
    for (const CheckedRun& c : checked) modelSeen = modelSeen || (c.check.consistent && c.check.verdict == Verdict::Sat);
    if (e.expected == Verdict::Unknown) {
      bool alike = checked.size() == 2;
      for (const CheckedRun& c : checked)
        alike = alike && c.check.consistent && c.check.verdict != Verdict::Unknown &&
                c.check.verdict == checked[0].check.verdict;
      ++(alike ? agreed : undecided);
    }
    for (size_t ri = 0; ri < runs.size(); ++ri) {
      const Run& r = runs[ri];
      CheckedRun& c = checked[ri];
      if (e.expected == Verdict::Unknown && modelSeen && c.check.consistent && c.check.verdict == Verdict::Unsat) {
        c.check.consistent = false;
        c.check.problem = "answered UNSAT, the other program gave a checked model";
      }
      Tally& t = *r.tally;
      ++t.files;
      t.cpu += c.run.cpuSeconds;
      const char* what;
      if (!c.check.consistent) {
        ++t.wrong;
        what = "WRONG";
        std::printf("WRONG %s %s: %s\n  reproduce: %s\n", r.name, e.file.c_str(), describe_failure(c).c_str(),
                    shell_command(r.argv).c_str());
      } else if (c.run.timedOut) {
        ++t.unknown;
        ++t.killed;
        what = "killed";
        std::printf("KILLED %s %s: still running after %.0f s (own limit %d s)\n", r.name, e.file.c_str(), outer,
                    limit);
      } else if (c.check.verdict == Verdict::Unknown) {
        ++t.unknown;
        what = "unknown";
      } else {
        ++(c.check.verdict == Verdict::Sat ? t.sat : t.unsat);
        what = verdict_name(c.check.verdict);
      }
      if (verbose) std::printf("  %-10s %-50s %-7s %7.2f s\n", r.name, e.file.c_str(), what, c.run.cpuSeconds);
      std::fflush(stdout);
    }
  }
  std::printf("satbench: %s, limit %d s per run%s\n", bench.c_str(), limit, unreadable ? ", some files skipped" : "");
  if (agreed + undecided > 0)
    std::printf("  no expected answer for %ld files: %ld answered alike by both programs, %ld not\n",
                agreed + undecided, agreed, undecided);
  for (const auto& [name, t] : {std::pair<const char*, const Tally&>{"velmora", vel}, {"crandelvox", cran}}) {
    if (t.files == 0) continue;
    std::printf("  %-10s %ld files: %ld correct (%ld SAT, %ld UNSAT), %ld wrong, %ld unknown within the limit"
                " (%ld killed), %.1f s CPU\n",
                name, t.files, t.sat + t.unsat, t.sat, t.unsat, t.wrong, t.unknown, t.killed, t.cpu);
  }
  return vel.wrong + cran.wrong + unreadable == 0 ? 0 : 1;
}
