// The generated formula sets: "test" for `make test` (every file quick for
// both programs), "quick" and "medium" for the benchmarks (the medium files
// take minisat about 1 to 20 s).
#include <filesystem>
#include <fstream>

#include "brute_force.h"
#include "formula_gen.h"

namespace {

// A family at several sizes, each with the seeds given.
struct Row {
  const char* family;
  std::vector<int> sizes;
  std::vector<uint64_t> seeds;
};

const std::vector<Row> kTest = {
    {"rand3", {12, 20}, {1, 2, 3}},  // brute force decides these
    {"rand3", {50, 100, 150}, {1, 2, 3}},
    {"rand3", {200}, {1, 2}},
    {"rand4", {16}, {1, 2}},
    {"rand4", {40, 60}, {1}},
    {"rand5", {12}, {1, 2}},
    {"rand5", {25, 35}, {1}},
    {"plant3", {150, 250}, {1}},
    {"plant4", {60}, {1}},
    {"plant5", {40}, {1}},
    {"php", {4, 5, 6}, {0}},
    {"php-fit", {6}, {0}},
    {"parity-odd", {8, 12, 16}, {1}},
    {"parity-even", {40, 100}, {1}},
    {"color", {50, 150}, {1}},
    {"addmiter", {8, 32}, {0}},
    {"addmiter-bug", {16}, {0}},
    {"multmiter", {4, 5}, {0}},
    {"factor-prime", {10, 14}, {1}},
    {"factor-semi", {12, 16}, {1}},
};

const std::vector<Row> kQuick = {
    {"rand3", {20}, {1, 2, 3, 4}},
    {"rand3", {50, 75, 100}, {1, 2, 3, 4, 5}},
    {"rand3", {125, 150, 175}, {1, 2, 3, 4}},
    {"rand3", {200, 225}, {1, 2, 3}},
    {"rand4", {20, 40, 60, 80}, {1, 2}},
    {"rand5", {15, 25, 35, 45}, {1, 2}},
    {"plant3", {100, 200, 300}, {1, 2}},
    {"plant5", {50}, {1}},
    {"php", {5, 6, 7}, {0}},
    {"php-fit", {8}, {0}},
    {"parity-odd", {10, 14, 18}, {1}},
    {"parity-even", {60, 120}, {1}},
    {"color", {100, 200, 300}, {1}},
    {"addmiter", {16, 32, 64}, {0}},
    {"addmiter-bug", {32}, {0}},
    {"multmiter", {5, 6}, {0}},
    {"factor-prime", {16, 20}, {1}},
    {"factor-semi", {16, 20, 24}, {1}},
};

// Sizes and seeds picked by minisat's processor time on them: about 1.5 to
// 15 s each (seeds tried in order, 40 s limit; random and planted files at
// these sizes range from 0.02 s to over 40 s by seed).
const std::vector<Row> kMedium = {
    {"rand3", {250}, {9, 10, 12}},
    {"rand3", {260}, {1, 5}},
    {"rand4", {100}, {2}},
    {"rand4", {105}, {2}},
    {"rand5", {55, 60, 65}, {1}},
    {"plant4", {120}, {4}},
    {"php", {9}, {0}},
    {"multmiter", {7}, {0}},
    {"factor-prime", {28}, {2}},
    {"factor-prime", {30}, {1}},
    {"factor-semi", {30}, {2}},
    {"factor-semi", {32}, {1}},
    {"color", {700}, {1}},
};

}  // namespace

std::vector<FormulaSetEntry> formula_set(std::string_view name) {
  const std::vector<Row>* rows = name == "test"     ? &kTest
                                 : name == "quick"  ? &kQuick
                                 : name == "medium" ? &kMedium
                                                    : nullptr;
  std::vector<FormulaSetEntry> entries;
  if (!rows) return entries;
  for (const Row& row : *rows)
    for (int size : row.sizes)
      for (uint64_t seed : row.seeds) entries.push_back({row.family, size, seed});
  return entries;
}

std::string formula_set_file(const FormulaSetEntry& e) {
  std::string name = std::string(e.family) + "-" + std::to_string(e.size);
  for (const FormulaFamily& f : formula_families())
    if (f.seeded && std::string_view(f.name) == e.family) name += "-s" + std::to_string(e.seed);
  return name + ".cnf";
}

bool write_formula_set(std::string_view name, const std::string& dir, std::string* error) {
  std::vector<FormulaSetEntry> entries = formula_set(name);
  if (entries.empty()) {
    *error = "unknown set " + std::string(name);
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  // The manifest is written last and whole, so its presence means the set is complete.
  std::string manifest =
      "file\tfamily\tsource_repo\tsource_"
      "path\tvars\tclauses\texpected\tminisat_s\tcadical_s\tnotes\n";
  for (const FormulaSetEntry& e : entries) {
    GeneratedCnf g;
    if (!generate_family(e.family, e.size, e.seed, &g, error)) return false;
    Verdict expected = g.known;
    if (expected == Verdict::Unknown && g.formula.varsNum <= 22) {
      Model model;
      expected = brute_force_solve(g.formula, &model);
    }
    const std::string file = formula_set_file(e);
    std::ofstream out(dir + "/" + file, std::ios::binary);
    out << g.text;
    if (!out.flush()) {
      *error = "cannot write " + dir + "/" + file;
      return false;
    }
    const std::string firstLine = g.text.substr(2, g.text.find('\n') - 2);
    const std::string what = firstLine.substr(0, firstLine.find(';'));
    const std::string command = firstLine.substr(firstLine.find(';') + 2);
    manifest += file + "\t" + e.family + "\tgenerated\t" + command + "\t" + std::to_string(g.formula.varsNum) + "\t" +
                std::to_string(clause_count(g.formula)) + "\t" + verdict_name(expected) + "\t\t\t" + what + "\n";
  }
  std::ofstream out(dir + "/manifest.tsv", std::ios::binary);
  out << manifest;
  if (!out.flush()) {
    *error = "cannot write " + dir + "/manifest.tsv";
    return false;
  }
  return true;
}
