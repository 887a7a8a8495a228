/*
 * Turns a solver's raw output into a verdict and model tokens, then decides whether that answer
 * fits the formula. Two parsers, one for the line form and one for the report, fill the same
 * ParsedAnswer and note malformed input in its problem string while they read on. read_answer
 * passes the parsed result on without looking at a formula. check_answer compares it with the exit
 * status, the known answer and lastly the clauses, and returns at the first mismatch.
 */
#include "answer_check.h"

#include <cstdlib>

namespace {

// The tokens are views into the output text handed to the parser, so that text must outlive this
// struct.
struct ParsedAnswer {
  // Counted and not just flagged, because two verdict lines make an answer inconsistent even when
  // they agree.
  int verdicts = 0;  // how many verdict lines were seen
  Verdict verdict = Verdict::Unknown;
  // Kept apart from modelTokens being empty: "v 0" is a model without literals, which is a full
  // answer for a formula with no variables.
  bool haveModel = false;
  bool verificationFailure = false;  // crandelvox's own model check failed
  std::vector<std::string_view> modelTokens;
  std::string problem;
};

// A last line without a newline ends at the end of the text and leaves *pos one past the size, so
// callers must loop on pos < size. A carriage return before the newline stays in the line.
std::string_view next_line(std::string_view text, size_t* pos) {
  size_t end = text.find('\n', *pos);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(*pos, end - *pos);
  *pos = end + 1;
  return line;
}

// Appends to *out without clearing it, and the tokens are views into s.
void split_tokens(std::string_view s, std::vector<std::string_view>* out) {
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    // Trailing blanks leave start equal to i at the end of the text, and no empty token may come
    // of them.
    if (i > start) out->push_back(s.substr(start, i - start));
  }
}

// The last verdict wins; the count tells the callers whether it was the only one.
void note_verdict(ParsedAnswer* a, Verdict v) {
  ++a->verdicts;
  a->verdict = v;
}

// Competition style: every line is "c ...", "s STATUS" or "v literals"; the
// model ends with a 0 and only follows a satisfiable status.
void parse_competition(std::string_view out, ParsedAnswer* a) {
  size_t pos = 0;
  bool modelEnded = false;
  while (pos < out.size()) {
    std::string_view line = next_line(out, &pos);
    if (line == "c" || line.starts_with("c ")) continue;
    if (line.starts_with("s ")) {
      std::string_view status = line.substr(2);
      if (status == "SATISFIABLE") note_verdict(a, Verdict::Sat);
      else if (status == "UNSATISFIABLE") note_verdict(a, Verdict::Unsat);
      else if (status == "UNKNOWN") note_verdict(a, Verdict::Unknown);
      else a->problem = "unknown status line: " + std::string(line);
      continue;
    }
    if (line == "v" || line.starts_with("v ")) {
      // Only the order is tested here. Whether the verdict allows a model at all is left to
      // check_answer.
      if (a->verdicts == 0) {
        a->problem = "value line before the status line";
        continue;
      }
      if (modelEnded) {
        a->problem = "value line after the model's terminating 0";
        continue;
      }
      a->haveModel = true;
      std::vector<std::string_view> toks;
      split_tokens(line.substr(1), &toks);
      // The closing 0 may end any value line or stand on one of its own, but nothing may follow
      // it: in "v 1 -2 0 3" the 3 is reported.
      for (std::string_view t : toks) {
        if (modelEnded) {
          a->problem = "literal after the model's terminating 0";
          break;
        }
        if (t == "0") modelEnded = true;
        else a->modelTokens.push_back(t);
      }
      continue;
    }
    a->problem = "line of no known kind: " + std::string(line.substr(0, 60));
  }
  // Fills in only when nothing else was wrong, so an earlier and more telling problem is not
  // overwritten.
  if (a->haveModel && !modelEnded && a->problem.empty()) a->problem = "model has no terminating 0";
}

// Unknown is returned both for the unsolved line and for a line that is no verdict, so callers
// must look at *isVerdict first. The solved forms must match the whole line, spaces included.
Verdict report_verdict(std::string_view line, bool* isVerdict) {
  *isVerdict = true;
  if (line == "Satisfiable          !!" || line == "Satisfiable     You made it!!!") return Verdict::Sat;
  if (line == "UNSATISFIABLE          !!" || line == "UNSATISFIABLE     You made it!!!") return Verdict::Unsat;
  *isVerdict = line.starts_with("The instance has not been solved:");
  return Verdict::Unknown;
}

// A free-text report: the verdict is the line that names it, the model is
// the one "solution = " line that follows a satisfiable verdict.
void parse_crandelvox(std::string_view out, ParsedAnswer* a) {
  size_t pos = 0;
  while (pos < out.size()) {
    std::string_view line = next_line(out, &pos);
    bool isVerdict = false;
    Verdict v = report_verdict(line, &isVerdict);
    if (isVerdict)
      note_verdict(a, v);
    else if (line == "verification failure: solution does not satisfy a clause")
      a->verificationFailure = true;
    else if (line.starts_with("solution =")) {
      if (a->haveModel) a->problem = "two solution lines";
      a->haveModel = true;
      // "solution =" is 10 characters long, so "solution = 1 -2" yields the tokens "1" and "-2".
      split_tokens(line.substr(10), &a->modelTokens);
    }
  }
}

// Accepts a nonzero decimal number of up to 11 characters, enough for "-2147483648". The copy is
// needed because strtoll wants a terminated string and a view has no terminator. The test of the
// first character turns away "+5" and "05", which strtoll would take. An 11-digit value can exceed
// int, so callers check the range, and *v may be written even when the result is false.
bool parse_literal(std::string_view t, long long* v) {
  if (t.empty() || t.size() > 11) return false;
  char buf[12];
  t.copy(buf, t.size());
  buf[t.size()] = '\0';
  char* end = nullptr;
  *v = std::strtoll(buf, &end, 10);
  return *end == '\0' && *v != 0 && (buf[0] == '-' || (buf[0] >= '1' && buf[0] <= '9'));
}

// The -1 is reached only by a value outside the enum, and it matches no normal exit code.
int expected_exit(Verdict v) {
  switch (v) {
    case Verdict::Sat: return 10;
    case Verdict::Unsat: return 20;
    case Verdict::Unknown: return 0;
  }
  return -1;
}

// Keeps the verdict that was read beside the reason; consistent stays false by its default.
CheckResult inconsistent(Verdict v, std::string why) {
  CheckResult r;
  r.verdict = v;
  r.problem = std::move(why);
  return r;
}

}  // namespace

bool read_answer(std::string_view output, OutputFormat format, Verdict* verdict,
                 std::vector<int>* model, std::string* problem) {
  ParsedAnswer a;
  if (format == OutputFormat::Velmora) parse_competition(output, &a);
  else parse_crandelvox(output, &a);
  *verdict = a.verdict;
  model->clear();
  problem->clear();
  if (!a.problem.empty()) *problem = a.problem;
  else if (a.verdicts != 1) *problem = std::to_string(a.verdicts) + " verdicts";
  else if (a.verificationFailure) *problem = "the program reports that its own model fails a clause";
  if (!problem->empty()) return false;
  for (std::string_view t : a.modelTokens) {
    long long lit = 0;
    // The bounds are symmetric so that every literal passed on can be negated as an int. On
    // failure the model keeps the literals before the bad one, so callers must go by the return
    // value.
    if (!parse_literal(t, &lit) || lit > 2147483647 || lit < -2147483647) {
      *problem = "bad model literal: " + std::string(t);
      return false;
    }
    model->push_back(static_cast<int>(lit));
  }
  return true;
}

// An empty clause is never satisfied and is returned under any model. The model must have varsNum
// + 1 entries, since it is indexed by variable number.
int first_falsified_clause(const CnfFormula& f, const Model& model) {
  for (int c = 0; c < clause_count(f); ++c) {
    bool sat = false;
    for (uint32_t k = f.clauseStart[c]; k < f.clauseStart[c + 1] && !sat; ++k) {
      int lit = f.lits[k];
      sat = model[lit > 0 ? lit : -lit] == (lit > 0 ? 1 : -1);
    }
    if (!sat) return c;
  }
  return -1;
}

CheckResult check_answer(const CnfFormula& f, OutputFormat format, std::string_view output,
                         int exitStatus, Verdict expected) {
  ParsedAnswer a;
  const bool report = format != OutputFormat::Velmora &&
                      detect_output_format(output) == OutputFormat::Crandelvox;
  if (report) parse_crandelvox(output, &a);
  else parse_competition(output, &a);

  // kExitNotGiven is itself negative, so it has to be excluded before a negative status is read as
  // a signal. A crash is reported ahead of parse problems, which it may have caused by cutting the
  // output short.
  if (exitStatus < 0 && exitStatus != kExitNotGiven)
    return inconsistent(a.verdict, "killed by signal " + std::to_string(-exitStatus));
  if (!a.problem.empty()) return inconsistent(a.verdict, a.problem);
  if (a.verdicts == 0)
    return inconsistent(a.verdict, exitStatus == kExitNotGiven
                                       ? std::string("no verdict")
                                       : "no verdict (exit status " + std::to_string(exitStatus) + ")");
  if (a.verdicts > 1) return inconsistent(a.verdict, std::to_string(a.verdicts) + " verdicts");
  if (exitStatus != kExitNotGiven && exitStatus != expected_exit(a.verdict))
    return inconsistent(a.verdict, std::string("exit status ") + std::to_string(exitStatus) +
                                       " after verdict " + verdict_name(a.verdict));
  // Unknown on either side contradicts nothing, so a program that gives up passes even when the
  // answer is known.
  if (a.verdict != Verdict::Unknown && expected != Verdict::Unknown && a.verdict != expected)
    return inconsistent(a.verdict, std::string("answered ") + verdict_name(a.verdict) +
                                       ", known answer " + verdict_name(expected));
  if (a.verdict != Verdict::Sat) {
    if (a.haveModel) return inconsistent(a.verdict, "model without a satisfiable verdict");
    CheckResult r;
    // UNSAT is accepted here on the program's word; a proof is checked separately by
    // run_and_check.
    r.consistent = true;
    r.verdict = a.verdict;
    return r;
  }

  if (a.verificationFailure)
    return inconsistent(a.verdict, "the program reports that its own model fails a clause");
  if (!a.haveModel) return inconsistent(a.verdict, "satisfiable verdict without a model");
  Model model(static_cast<size_t>(f.varsNum) + 1, 0);
  for (std::string_view t : a.modelTokens) {
    long long lit = 0;
    if (!parse_literal(t, &lit)) return inconsistent(a.verdict, "bad model literal: " + std::string(t));
    long long var = lit > 0 ? lit : -lit;
    // Must come before model[var] is read, or a large literal would index past the end.
    if (var > f.varsNum)
      return inconsistent(a.verdict, "model literal " + std::string(t) + " exceeds the variable count");
    // A repeat is refused even with the same sign, so "1 1" fails as "1 -1" does.
    if (model[var] != 0)
      return inconsistent(a.verdict, "variable " + std::to_string(var) + " assigned twice");
    model[var] = lit > 0 ? 1 : -1;
  }
  // velmora prints every variable; crandelvox's report leaves free ones out,
  // and other programs' models are taken as they come.
  if (format == OutputFormat::Velmora) {
    for (int v = 1; v <= f.varsNum; ++v)
      if (model[v] == 0) return inconsistent(a.verdict, "model leaves variable " + std::to_string(v) + " out");
  }
  int bad = first_falsified_clause(f, model);
  if (bad >= 0) {
    std::string clause;
    // Clause numbers in the message count from 1 and the literals end in 0, as in the formula
    // file: "model falsifies clause 3: 1 -2 0".
    for (uint32_t k = f.clauseStart[bad]; k < f.clauseStart[bad + 1]; ++k)
      clause += std::to_string(f.lits[k]) + " ";
    return inconsistent(a.verdict, "model falsifies clause " + std::to_string(bad + 1) + ": " + clause + "0");
  }
  CheckResult r;
  r.consistent = true;
  r.verdict = Verdict::Sat;
  return r;
}

const char* verdict_name(Verdict v) {
  switch (v) {
    case Verdict::Sat: return "SAT";
    case Verdict::Unsat: return "UNSAT";
    case Verdict::Unknown: return "UNKNOWN";
  }
  return "?";
}

bool parse_verdict_name(std::string_view name, Verdict* v) {
  if (name == "SAT") *v = Verdict::Sat;
  else if (name == "UNSAT") *v = Verdict::Unsat;
  else if (name == "UNKNOWN" || name == "-") *v = Verdict::Unknown;
  else return false;
  return true;
}

bool parse_output_format(std::string_view name, OutputFormat* format) {
  if (name == "velmora") *format = OutputFormat::Velmora;
  else if (name == "crandelvox") *format = OutputFormat::Crandelvox;
  else if (name == "auto") *format = OutputFormat::Auto;
  else return false;
  return true;
}

// One "s " line settles the form wherever it stands, so Crandelvox can only be returned after the
// whole output has been read. Empty output gives Auto.
OutputFormat detect_output_format(std::string_view output) {
  bool otherLine = false;
  size_t pos = 0;
  while (pos < output.size()) {
    std::string_view line = next_line(output, &pos);
    if (line.starts_with("s ")) return OutputFormat::Auto;
    bool lineForm = line.empty() || line == "c" || line.starts_with("c ") || line == "v" ||
                    line.starts_with("v ");
    otherLine = otherLine || !lineForm;
  }
  return otherLine ? OutputFormat::Crandelvox : OutputFormat::Auto;
}
