/*
 * Reads a tab-separated table whose first line names the columns. The header is searched once for
 * the known names, and each later line is split the same way and read at the positions found.
 * Entries are appended to the caller's vector, which is not cleared first.
 */
#include "manifest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// An empty cell between two tabs is kept, so later cells keep their index.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> cols;
  std::stringstream in(line);
  std::string col;
  while (std::getline(in, col, '\t')) cols.push_back(col);
  return cols;
}

}  // namespace

bool read_manifest(const std::string& path, std::vector<ManifestEntry>* entries) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;
  const std::vector<std::string> head = split_tabs(line);
  const size_t none = head.size();
  size_t fileCol = none, familyCol = none, expectedCol = none, varsCol = none, minisatCol = none;
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == "file") fileCol = i;
    if (head[i] == "family") familyCol = i;
    if (head[i] == "expected") expectedCol = i;
    if (head[i] == "vars") varsCol = i;
    if (head[i] == "minisat_s") minisatCol = i;
  }
  if (fileCol == none || expectedCol == none) return false;
  while (std::getline(in, line)) {
    std::vector<std::string> cols = split_tabs(line);
    // Lines too short to reach both required columns, blank ones included, are skipped silently.
    if (cols.size() <= expectedCol || cols.size() <= fileCol) continue;
    ManifestEntry e;
    e.file = cols[fileCol];
    if (familyCol < cols.size()) e.family = cols[familyCol];
    if (!parse_verdict_name(cols[expectedCol], &e.expected)) e.expected = Verdict::Unknown;
    if (varsCol < cols.size()) e.vars = std::atoi(cols[varsCol].c_str());
    // An empty cell reads as 0.
    if (minisatCol < cols.size()) e.minisatSeconds = std::atof(cols[minisatCol].c_str());
    entries->push_back(e);
  }
  return true;
}
