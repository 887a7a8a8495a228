// satdiff: differential testing of both programs on generated formulas.
//   satdiff [--velmora BIN] [--crandelvox BIN] [--minisat BIN] --seeds FIRST:COUNT
//           [--satprep BIN] [--large] [--limit SECONDS] [--keep DIR] [--proof]
// Small formulas (default) are judged against brute force; --large formulas
// against each other and, when given, minisat. Every answer goes through the
// answer checker; with --proof every run writes a DRAT proof (text or binary,
// alternating; velmora's large runs under the settings of proof_gap_known
// excepted) and the proof of every UNSAT answer goes through the proof
// checker. With --satprep each formula also goes through satprep and one of
// the programs on its output: a model is extended back and checked against
// the original, satprep's proof followed by the mapped solver proof is checked
// against the original. A failing formula is kept in DIR (shrunk as far as it
// still fails) with the command that reproduces it. Exits 1 when anything failed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "brute_force.h"
#include "checked_run.h"
#include "formula_gen.h"

namespace {

using Args = std::vector<std::string>;

// Non-default velmora settings; small restart intervals make restarts happen
// on formulas with few conflicts.
const Args kVelmoraConfigs[] = {
    {},
    {"-ifPrepush", "1"},
    {"-ifAdd1UipClause", "2"},
    {"-ifAdd1UipClause", "0"},
    {"-ifSortInImply", "1"},
    {"-ifAddClsAftConfChk", "1"},
    {"-restartsStrategy", "0", "-restartAft", "3"},
    {"-restartsStrategy", "1", "-restartAft", "2", "-restartAdd", "1"},
    {"-restartsStrategy", "2", "-restartAft", "2"},
    {"-restartsStrategy", "3", "-restartAft", "3"},
    {"-restartsStrategy", "4", "-restartAft", "2"},
    {"-restartsStrategy", "5", "-restartAft", "2", "-restartAdd", "2"},
    {"-restartsStrategy", "6", "-restartAft", "3"},
    {"-restartDelayTimes", "2", "-restartAft", "2"},
    {"-ifPrepush", "1", "-ifAdd1UipClause", "2", "-restartAft", "4"},
    {"-ifSortInImply", "1", "-ifAddClsAftConfChk", "1", "-restartsStrategy", "3", "-restartAft", "2"},
    {"-ifPrepush", "1", "-ifAddClsAftConfChk", "1", "-restartDelayTimes", "1", "-restartAft", "3"},
    {"-ifAdd1UipClause", "2", "-ifSortInImply", "1", "-restartsStrategy", "5", "-restartDelayTimes", "3", "-restartAft", "2"},
    {"-ifGetFirst", "0", "-ifLittleRand", "1", "-ifLessSign", "1", "-ifGetFirstBackAftRestart", "0"},
    {"-qsNum", "1", "-maxClsLen", "2", "-maxConfLen", "3", "-max1UIPLenToRec", "2", "-restartsMaxClssToRec", "1"},
    // Conflict checking after every flip (a threshold no run reaches), with
    // clauses recorded after the checks and the first-UIP and prepush variants.
    {"-notCheckConfsFrom", "1e9"},
    {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1"},
    {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1", "-ifPrepush", "1"},
    {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1", "-ifAdd1UipClause", "2"},
    {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1", "-ifAdd1UipClause", "0"},
    {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1", "-clsDensity", "1000"},
    {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1", "-maxClsLen", "1000", "-maxConfLen", "1000", "-clsDensity", "1000"},
    {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1", "-restartsStrategy", "0", "-restartAft", "3"},
    {"-notCheckConfsFrom", "1e9", "-ifPrepush", "1", "-ifAdd1UipClause", "2", "-ifSortInImply", "1"},
};
constexpr int kVelmoraConfigCount = sizeof kVelmoraConfigs / sizeof kVelmoraConfigs[0];

// Replays after every flip together with clauses recorded after them: on
// larger formulas a few of velmora's proofs under these settings miss lemmas
// the checker needs (the README's known limit), so the large runs do not ask
// for them; the small runs still check every one.
bool proof_gap_known(const Args& a) {
  auto has = [&a](const char* option, const char* value) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
      if (a[i] == option && a[i + 1] == value) return true;
    return false;
  };
  return has("-notCheckConfsFrom", "1e9") && has("-ifAddClsAftConfChk", "1");
}

// Backtrack limits for crandelvox besides the default: tiny ones end the
// larger runs "not solved", 7000 starts on the small database, which the
// larger formulas outgrow, forcing a rebuild.
const char* const kBacktrackLimits[] = {"1", "10", "7000"};

struct Options {
  std::string velmora, crandelvox, minisat, satprep, keepDir = "satdiff-failures";
  unsigned long long first = 0, count = 0;
  bool large = false;
  bool proof = false;
  int limit = 10;
};

struct Tally {
  long runs = 0, sat = 0, unsat = 0, unknown = 0, timeouts = 0, wrong = 0, proofs = 0;
  long unsatWithoutProof = 0;  // with --proof, UNSAT answers of runs not asked for one
};

struct Job {
  const char* program;  // "velmora" or "crandelvox"
  OutputFormat format;
  Args argv;            // argv[1] is the formula file
  bool limited;         // an answer of "no verdict" is allowed
  std::string proofFile;  // where argv tells the program to write its proof, if it does
};

bool usable(const std::string& path, const char* what) {
  if (path.empty()) return true;
  if (access(path.c_str(), X_OK) == 0) return true;
  std::fprintf(stderr, "satdiff: %s is not built: %s is missing or not executable\n", what, path.c_str());
  return false;
}

bool write_file(const std::string& path, const std::string& text) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && ok;
}

// Each job writes its own proof, half of them in binary, so a failing one is
// still there to keep.
void ask_for_proof(const Options& o, int jobIndex, bool binary, Job* j) {
  if (!o.proof) return;
  j->proofFile = j->argv[1] + ".proof" + std::to_string(jobIndex);
  bool velmora = j->format == OutputFormat::Velmora;
  j->argv.insert(j->argv.end(), {velmora ? "-proof" : "p", j->proofFile});
  if (binary) j->argv.insert(j->argv.end(), {velmora ? "-proofBinary" : "f", "1"});
}

std::vector<Job> jobs_for(const Options& o, unsigned long long seed, const std::string& file) {
  std::vector<Job> jobs;
  if (!o.velmora.empty()) {
    for (int k = 0; k < 2; ++k) {
      Job j{"velmora", OutputFormat::Velmora, {o.velmora, file}, o.large, {}};
      const Args& extra = kVelmoraConfigs[(seed * 2 + k) % kVelmoraConfigCount];
      j.argv.insert(j.argv.end(), extra.begin(), extra.end());
      if (o.large) j.argv.insert(j.argv.end(), {"-cutOff", std::to_string(o.limit)});
      if (!(o.large && proof_gap_known(extra))) ask_for_proof(o, k, (seed + k) % 2 == 1, &j);
      jobs.push_back(j);
    }
  }
  if (!o.crandelvox.empty()) {
    Job plain{"crandelvox", OutputFormat::Crandelvox, {o.crandelvox, file, "s", std::to_string(seed % 5)}, o.large, {}};
    if (o.large) plain.argv.insert(plain.argv.end(), {"t", std::to_string(o.limit)});
    ask_for_proof(o, 2, seed % 2 == 1, &plain);
    jobs.push_back(plain);
    Job bounded{"crandelvox", OutputFormat::Crandelvox,
                {o.crandelvox, file, "b", kBacktrackLimits[(seed / 5) % 3], "s", std::to_string((seed / 15) % 5)},
                true, {}};
    if (o.large) bounded.argv.insert(bounded.argv.end(), {"t", std::to_string(o.limit)});
    ask_for_proof(o, 3, seed % 2 == 0, &bounded);
    jobs.push_back(bounded);
  }
  return jobs;
}

double run_timeout(const Options& o) { return o.large ? 2.0 * o.limit + 10 : 30; }

bool fails(const Job& job, const CheckedRun& c) {
  if (!c.check.consistent) return true;
  if (c.run.timedOut) return !job.limited;
  // A complete solver with no limit must decide a small formula.
  return !job.limited && c.check.verdict == Verdict::Unknown;
}

std::string failure_text(const CheckedRun& c, const Options& o) {
  if (!c.check.consistent) return describe_failure(c);
  if (c.run.timedOut) return "no answer within " + std::to_string(static_cast<int>(run_timeout(o))) + " s";
  return "no verdict although no limit was given";
}

// Greedy clause removal while the same program run still fails; the brute
// force judges each smaller formula. Returns the smallest failing formula.
CnfFormula shrink(const Job& job, const CnfFormula& start, const std::string& scratch, const Options& o) {
  CnfFormula best = start;
  int budget = 600;
  for (bool progress = true; progress && budget > 0;) {
    progress = false;
    for (int drop = clause_count(best) - 1; drop >= 0 && budget > 0; --drop, --budget) {
      CnfFormula candidate;
      candidate.varsNum = best.varsNum;
      for (int c = 0; c < clause_count(best); ++c)
        if (c != drop)
          add_clause(&candidate, best.lits.data() + best.clauseStart[c],
                     static_cast<int>(best.clauseStart[c + 1] - best.clauseStart[c]));
      candidate.declaredClauses = clause_count(candidate);
      if (!write_file(scratch, format_cnf(candidate))) return best;
      Model m;
      Verdict truth = brute_force_solve(candidate, &m);
      Args argv = job.argv;
      argv[1] = scratch;
      if (fails(job, run_and_check(argv, job.format, candidate, truth, run_timeout(o), job.proofFile))) {
        best = candidate;
        progress = true;
      }
    }
  }
  return best;
}

void report_failure(const Options& o, unsigned long long seed, const GeneratedCnf& g, const Job& job, int jobIndex,
                    const CheckedRun& c, const std::string& scratch) {
  std::filesystem::create_directories(o.keepDir);
  std::string stem = o.keepDir + "/seed-" + std::to_string(seed) + (o.large ? "-large-" : "-") + job.program +
                     std::to_string(jobIndex);
  std::string kept = stem + ".cnf";
  write_file(kept, g.text);
  Args argv = job.argv;
  argv[1] = kept;
  // The failing run's proof is kept beside the formula, and the command writes it there.
  if (!job.proofFile.empty()) {
    std::error_code ignored;
    std::filesystem::copy_file(job.proofFile, stem + ".drat", std::filesystem::copy_options::overwrite_existing,
                               ignored);
    std::replace(argv.begin(), argv.end(), job.proofFile, stem + ".drat");
  }
  std::printf("FAIL seed %llu (%s, %d vars, %d clauses): %s\n  reproduce: %s\n", seed, g.family,
              g.formula.varsNum, clause_count(g.formula), failure_text(c, o).c_str(),
              shell_command(argv).c_str());
  if (o.large) return;
  // The plain layout of the same clauses must fail too, or the fault is in reading the layout.
  Args plainArgv = job.argv;
  plainArgv[1] = scratch;
  Model m;
  Verdict truth = brute_force_solve(g.formula, &m);
  if (!write_file(scratch, format_cnf(g.formula)) ||
      !fails(job, run_and_check(plainArgv, job.format, g.formula, truth, run_timeout(o), job.proofFile))) {
    std::printf("  (the plain layout of these clauses does not fail: kept as generated)\n");
    return;
  }
  CnfFormula small = shrink(job, g.formula, scratch, o);
  std::string smallFile = stem + "-min.cnf";
  write_file(smallFile, format_cnf(small));
  argv[1] = smallFile;
  std::replace(argv.begin(), argv.end(), stem + ".drat", stem + "-min.drat");
  std::printf("  shrunk to %d clauses: %s\n", clause_count(small), shell_command(argv).c_str());
}

// The satprep leg: satprep on `file`, then (unless satprep decides alone) one
// program on its output, velmora or crandelvox by seed where both are given.
// The answer is judged against the original formula `f`: a model only after
// `satprep --extend`, a refutation only by satprep's proof followed by the
// solver's proof mapped with `satprep --map-proof`. Returns the judged run
// and sets *commands to the shell lines that reproduce it.
CheckedRun prep_leg(const Options& o, unsigned long long seed, const CnfFormula& f, Verdict truth,
                    const std::string& file, std::vector<std::string>* commands) {
  const std::string out = file + ".prep.cnf", map = file + ".prep.map", proof = file + ".prep.drat",
                    solverProof = file + ".prep-solver.drat", mapped = file + ".prep-mapped.drat",
                    solverOut = file + ".prep-solver.out";
  const bool binary = seed % 2 == 1;
  const double timeout = run_timeout(o);
  CheckedRun c;
  Args prep = {o.satprep, file, "-o", out, "--map", map, "-q"};
  if (o.proof) prep.insert(prep.end(), {"--proof", proof});
  if (o.proof && binary) prep.push_back("--binary-proof");
  commands->push_back(shell_command(prep));
  c.run = run_program(prep, timeout);
  std::string proofText;
  if (c.run.exitStatus == 10 || c.run.exitStatus == 20) {
    // Decided alone: its own answer and proof stand for the original.
    c.check = check_answer(f, OutputFormat::Auto, c.run.out, c.run.exitStatus, truth);
  } else if (c.run.exitStatus != 0 || c.run.timedOut) {
    c.check.problem = "satprep " + std::string(c.run.timedOut ? "ran past the limit" : "failed") + ": " + c.run.err;
    return c;
  } else {
    CnfFormula simplified;
    std::string error;
    if (!read_cnf_file(out.c_str(), &simplified, &error)) {
      c.check.problem = "satprep's output does not read: " + error;
      return c;
    }
    const bool useVelmora = !o.velmora.empty() && (o.crandelvox.empty() || seed % 2 == 0);
    Job job = useVelmora ? Job{"velmora", OutputFormat::Velmora, {o.velmora, out}, o.large, {}}
                         : Job{"crandelvox", OutputFormat::Crandelvox,
                               {o.crandelvox, out, "s", std::to_string(seed % 5)}, o.large, {}};
    if (o.large) job.argv.insert(job.argv.end(), {useVelmora ? "-cutOff" : "t", std::to_string(o.limit)});
    if (o.proof) {
      job.proofFile = solverProof;
      job.argv.insert(job.argv.end(), {useVelmora ? "-proof" : "p", solverProof});
      if (binary) job.argv.insert(job.argv.end(), {useVelmora ? "-proofBinary" : "f", "1"});
    }
    commands->push_back(shell_command(job.argv));
    // Judged against the simplified formula first: its proof alone must not
    // decide, so it is checked below against the original instead.
    CheckedRun solved = run_and_check(job.argv, job.format, simplified, truth, timeout);
    if (!solved.check.consistent || solved.run.timedOut || solved.check.verdict == Verdict::Unknown) {
      if (!solved.check.consistent) solved.check.problem = "on satprep's output: " + solved.check.problem;
      return solved;
    }
    c.run = solved.run;
    if (solved.check.verdict == Verdict::Sat) {
      if (!write_file(solverOut, solved.run.out)) {
        c.check.problem = "cannot write " + solverOut;
        return c;
      }
      Args extend = {o.satprep, "--extend", map, solverOut};
      commands->push_back(shell_command(extend));
      RunOutcome extended = run_program(extend, timeout);
      c.check = check_answer(f, OutputFormat::Auto, extended.out, extended.exitStatus, truth);
      if (!c.check.consistent) c.check.problem = "the extended model: " + c.check.problem;
      return c;
    }
    if (!o.proof) {
      c.check = solved.check;
      return c;
    }
    Args mapProof = {o.satprep, "--map-proof", map, solverProof, "-o", mapped};
    commands->push_back(shell_command(mapProof));
    RunOutcome m = run_program(mapProof, timeout);
    std::string mappedText;
    if (m.exitStatus != 0 || !read_whole_file(proof, &proofText) || !read_whole_file(mapped, &mappedText)) {
      c.check.problem = "satprep --map-proof failed or left no proof: " + m.err;
      return c;
    }
    proofText += mappedText;
    c.check = solved.check;
  }
  if (!o.proof || !c.check.consistent || c.check.verdict != Verdict::Unsat) return c;
  if (proofText.empty() && !read_whole_file(proof, &proofText)) {
    c.check.consistent = false;
    c.check.problem = "UNSAT without satprep's proof";
    return c;
  }
  check_unsat_proof(f, proofText, "the combined proof fails against the original", &c);
  return c;
}

// Counts run *c in *t. Without a known answer a checked model of another run
// makes an UNSAT answer wrong: then marks *c not consistent and returns 1.
int count_run(Verdict truth, bool modelSeen, CheckedRun* c, Tally* t) {
  ++t->runs;
  t->timeouts += c->run.timedOut;
  t->proofs += c->proofChecked && c->proof.verified;
  if (truth != Verdict::Unknown || !modelSeen || !c->check.consistent || c->check.verdict != Verdict::Unsat) return 0;
  c->check.consistent = false;
  c->check.problem = "answered UNSAT, another run gave a checked model";
  return 1;
}

bool parse_options(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--velmora" && hasValue) o->velmora = argv[++i];
    else if (a == "--crandelvox" && hasValue) o->crandelvox = argv[++i];
    else if (a == "--minisat" && hasValue) o->minisat = argv[++i];
    else if (a == "--satprep" && hasValue) o->satprep = argv[++i];
    else if (a == "--keep" && hasValue) o->keepDir = argv[++i];
    else if (a == "--limit" && hasValue) o->limit = std::atoi(argv[++i]);
    else if (a == "--large") o->large = true;
    else if (a == "--proof") o->proof = true;
    else if (a == "--seeds" && hasValue) {
      if (std::sscanf(argv[++i], "%llu:%llu", &o->first, &o->count) != 2) return false;
    } else return false;
  }
  return o->count > 0 && o->limit > 0 && (!o->velmora.empty() || !o->crandelvox.empty());
}

void print_tally(const char* name, const Tally& t) {
  std::string unproved;
  if (t.unsatWithoutProof > 0) unproved = ", " + std::to_string(t.unsatWithoutProof) + " without proof (known limit)";
  std::printf("  %-10s %ld runs: %ld SAT, %ld UNSAT (%ld proofs checked%s), %ld no verdict (%ld killed at the time "
              "limit), %ld wrong\n",
              name, t.runs, t.sat, t.unsat, t.proofs, unproved.c_str(), t.unknown, t.timeouts, t.wrong);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse_options(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: satdiff [--velmora BIN] [--crandelvox BIN] [--minisat BIN] --seeds FIRST:COUNT\n"
                 "               [--satprep BIN] [--large] [--limit SECONDS] [--keep DIR] [--proof]\n");
    return 2;
  }
  if (!usable(o.velmora, "velmora") || !usable(o.crandelvox, "crandelvox") || !usable(o.satprep, "satprep")) return 1;
  if (!o.minisat.empty() && !usable(o.minisat, "minisat")) o.minisat.clear();

  char dirTemplate[] = "/tmp/satdiff-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    std::perror("satdiff: mkdtemp");
    return 1;
  }
  const std::string dir = dirTemplate, file = dir + "/f.cnf", scratch = dir + "/shrink.cnf";
  Tally vel, cran, prep;
  long formulas = 0, trueSat = 0, trueUnsat = 0, undecided = 0, disagreements = 0, failures = 0;
  for (unsigned long long seed = o.first; seed < o.first + o.count; ++seed) {
    GeneratedCnf g = generate_cnf(seed, o.large);
    // What the programs read is the text; judge them on what the text means.
    CnfFormula f;
    std::string error;
    if (!parse_cnf(g.text, &f, &error) || f.lits != g.formula.lits || f.clauseStart != g.formula.clauseStart) {
      std::printf("INTERNAL seed %llu: generated text does not read back (%s)\n", seed, error.c_str());
      ++failures;
      continue;
    }
    if (!write_file(file, g.text)) {
      std::perror("satdiff: writing the formula");
      return 1;
    }
    ++formulas;
    Verdict truth = Verdict::Unknown;
    if (!o.large) {
      Model model;
      truth = brute_force_solve(f, &model);
    } else if (!o.minisat.empty()) {
      RunOutcome ref = run_program({o.minisat, "-verb=0", "-cpu-lim=" + std::to_string(o.limit), file}, run_timeout(o));
      truth = ref.exitStatus == 10 ? Verdict::Sat : ref.exitStatus == 20 ? Verdict::Unsat : Verdict::Unknown;
    }
    trueSat += truth == Verdict::Sat;
    trueUnsat += truth == Verdict::Unsat;
    undecided += truth == Verdict::Unknown;
    std::vector<Job> jobs = jobs_for(o, seed, file);
    std::vector<CheckedRun> runs;
    for (const Job& job : jobs)
      runs.push_back(run_and_check(job.argv, job.format, f, truth, run_timeout(o), job.proofFile));
    // Without a known answer the runs are judged against each other: a SAT
    // answer carries a checked model, so any UNSAT answer beside it is wrong.
    bool modelSeen = false;
    for (const CheckedRun& c : runs) modelSeen = modelSeen || (c.check.consistent && c.check.verdict == Verdict::Sat);
    for (size_t ji = 0; ji < jobs.size(); ++ji) {
      const Job& job = jobs[ji];
      CheckedRun& c = runs[ji];
      Tally& t = job.format == OutputFormat::Velmora ? vel : cran;
      disagreements += count_run(truth, modelSeen, &c, &t);
      if (fails(job, c)) {
        ++t.wrong;
        ++failures;
        report_failure(o, seed, g, job, static_cast<int>(ji), c, scratch);
      } else if (c.run.timedOut || c.check.verdict == Verdict::Unknown) {
        ++t.unknown;
      } else {
        ++(c.check.verdict == Verdict::Sat ? t.sat : t.unsat);
        t.unsatWithoutProof += o.proof && job.proofFile.empty() && c.check.verdict == Verdict::Unsat;
      }
    }
    if (!o.satprep.empty()) {
      std::vector<std::string> commands;
      CheckedRun c = prep_leg(o, seed, f, truth, file, &commands);
      disagreements += count_run(truth, modelSeen, &c, &prep);
      if (!c.check.consistent) {
        ++prep.wrong;
        ++failures;
        std::filesystem::create_directories(o.keepDir);
        const std::string kept = o.keepDir + "/seed-" + std::to_string(seed) + (o.large ? "-large" : "") + "-satprep.cnf";
        write_file(kept, g.text);
        std::printf("FAIL seed %llu (%s, %d vars, %d clauses) through satprep: %s\n  kept as %s; reproduce with f.cnf = it:\n",
                    seed, g.family, f.varsNum, clause_count(f), c.check.problem.c_str(), kept.c_str());
        for (const std::string& line : commands) std::printf("    %s\n", line.c_str());
      } else if (c.run.timedOut || c.check.verdict == Verdict::Unknown) {
        ++prep.unknown;
      } else {
        ++(c.check.verdict == Verdict::Sat ? prep.sat : prep.unsat);
      }
    }
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);

  std::printf("satdiff: seeds %llu..%llu (%s formulas): %ld formulas, %s %ld SAT, %ld UNSAT, %ld undecided\n", o.first,
              o.first + o.count - 1, o.large ? "large" : "small", formulas,
              o.large ? (o.minisat.empty() ? "no reference:" : "minisat:") : "brute force:", trueSat, trueUnsat,
              undecided);
  if (!o.velmora.empty()) print_tally("velmora", vel);
  if (!o.crandelvox.empty()) print_tally("crandelvox", cran);
  if (!o.satprep.empty()) print_tally("satprep+", prep);
  std::printf("  answers checked: %ld, disagreements without a reference: %ld, failures: %ld\n",
              vel.runs + cran.runs + prep.runs - vel.timeouts - cran.timeouts - prep.timeouts, disagreements,
              failures);
  return failures == 0 ? 0 : 1;
}
