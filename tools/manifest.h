// A benchmark folder's manifest.tsv: tab-separated, first line the column
// names; the columns used are found by name (file, expected, vars, minisat_s).
#pragma once

#include <string>
#include <vector>

#include "answer_check.h"

struct ManifestEntry {
  std::string file;
  std::string family;                   // empty when the manifest has no family column
  Verdict expected = Verdict::Unknown;  // SAT, UNSAT; anything else is unknown
  int vars = 0;
  double minisatSeconds = 0;
};

// False when the file is missing or lacks a file or expected column.
bool read_manifest(const std::string& path, std::vector<ManifestEntry>* entries);
