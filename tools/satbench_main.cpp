// satbench: both programs over a benchmark folder, every finished answer
// checked against the input and the manifest's expected answer.
//   satbench [--velmora BIN] [--crandelvox BIN] [--strategy K] --bench DIR
//            [--limit SECONDS] [--max-minisat SECONDS] [--verbose]
// DIR holds the .cnf files and manifest.tsv (columns file, expected,
// minisat_s by header name). --max-minisat keeps only the files minisat
// solved within that time. Exits 1 when any answer is wrong.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "checked_run.h"

namespace {

struct Entry {
  std::string file;
  Verdict expected = Verdict::Unknown;
  double minisatSeconds = 0;
};

struct Tally {
  long files = 0, sat = 0, unsat = 0, unknown = 0, killed = 0, wrong = 0;
  double cpu = 0;
};

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> cols;
  std::stringstream in(line);
  std::string col;
  while (std::getline(in, col, '\t')) cols.push_back(col);
  return cols;
}

bool read_manifest(const std::string& path, std::vector<Entry>* entries) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;
  std::vector<std::string> head = split_tabs(line);
  size_t fileCol = head.size(), expectedCol = head.size(), minisatCol = head.size();
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == "file") fileCol = i;
    if (head[i] == "expected") expectedCol = i;
    if (head[i] == "minisat_s") minisatCol = i;
  }
  if (fileCol == head.size() || expectedCol == head.size()) return false;
  while (std::getline(in, line)) {
    std::vector<std::string> cols = split_tabs(line);
    if (cols.size() <= expectedCol || cols.size() <= fileCol) continue;
    Entry e;
    e.file = cols[fileCol];
    if (!parse_verdict_name(cols[expectedCol], &e.expected)) e.expected = Verdict::Unknown;
    e.minisatSeconds = minisatCol < cols.size() ? std::atof(cols[minisatCol].c_str()) : 0;
    entries->push_back(e);
  }
  return true;
}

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
  std::vector<Entry> entries;
  if (!read_manifest(bench + "/manifest.tsv", &entries)) {
    std::fprintf(stderr, "satbench: cannot read %s/manifest.tsv\n", bench.c_str());
    return 1;
  }

  // The program's own limit ends the run; the outer one only catches a
  // program that ignores it (crandelvox looks at the clock between search runs).
  const double outer = 2.0 * limit + 10;
  Tally vel, cran;
  long unreadable = 0;
  for (const Entry& e : entries) {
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
    for (const Run& r : runs) {
      CheckedRun c = run_and_check(r.argv, r.format, f, e.expected, outer);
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
  for (const auto& [name, t] : {std::pair<const char*, const Tally&>{"velmora", vel}, {"crandelvox", cran}}) {
    if (t.files == 0) continue;
    std::printf("  %-10s %ld files: %ld correct (%ld SAT, %ld UNSAT), %ld wrong, %ld unknown within the limit"
                " (%ld killed), %.1f s CPU\n",
                name, t.files, t.sat + t.unsat, t.sat, t.unsat, t.wrong, t.unknown, t.killed, t.cpu);
  }
  return vel.wrong + cran.wrong + unreadable == 0 ? 0 : 1;
}
