// The tools' input reader: plain and compressed files and standard input, as
// the solvers take them; damaged streams and odd files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cnf_input.h"
#include "compress.h"

namespace {

// Each input is written to a temporary file and given to read_cnf_input by path or through a
// redirected standard input. The table test then compares the literals, error or warning with what
// the row expects. read_bytes hands the path back although the file is gone by then, because
// messages about files begin with it. Two further tests cover unreadable paths and the optional
// copy of the decompressed text. Whoever calls write_temp removes the file.
std::string write_temp(const std::string& data) {
  // A writable array, since mkstemp puts the chosen name in place of the X characters.
  char path[] = "/tmp/cnf_input_test_XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  close(fd);
  return path;
}

// Runs read_cnf_input on the bytes as a file, or as standard input.
bool read_bytes(const std::string& bytes, bool fromStdin, CnfDialect dialect, CnfFormula* f,
                std::string* error, std::vector<std::string>* warnings, std::string* path) {
  *path = write_temp(bytes);
  if (!fromStdin) {
    bool ok = read_cnf_input(*path, dialect, f, error, warnings);
    std::remove(path->c_str());
    return ok;
  }
  std::fflush(stdin);
  // Keeps the real standard input open so that it can be put back below; without it every later
  // read in this process would still see the test file.
  const int saved = dup(0);
  const int fd = open(path->c_str(), O_RDONLY);
  dup2(fd, 0);
  close(fd);
  // End-of-file is sticky in a stdio stream: the mark left by one input would make reads of the
  // next one fail at once.
  clearerr(stdin);
  bool ok = read_cnf_input("-", dialect, f, error, warnings);
  dup2(saved, 0);
  close(saved);
  clearerr(stdin);
  std::remove(path->c_str());
  return ok;
}

const std::string kText = "c two clauses\np cnf 3 2\n1 -2 0\n2 3 0\n";
const std::vector<int> kLits = {1, -2, 2, 3};

// Needs drop <= s.size(); a larger drop wraps the unsigned subtraction and leaves the string
// whole.
std::string cut(std::string s, size_t drop) { return s.substr(0, s.size() - drop); }
// XOR with a nonzero mask is sure to change the byte. The string must not be empty.
std::string flip_middle(std::string s) {
  s[s.size() / 2] = static_cast<char>(s[s.size() / 2] ^ 0x55);
  return s;
}

TEST(CnfInput, ReadsWhatTheSolversRead) {
  struct Case {
    const char* what;
    std::string bytes;
    bool fromStdin;
    CnfDialect dialect;
    std::vector<int> lits;  // expected clauses' literals; empty: an error is expected
    const char* message;    // the error, or a warning that must be given; "" none
  };
  // The two halves join to kText, with the cut inside the first clause, after -2. The expected
  // literals come out only if the second stream continues the line the first one left open.
  const std::string half1 = "c two clauses\np cnf 3 2\n1 -2", half2 = " 0\n2 3 0\n";
  const std::string more = "p cnf 3 1\n1 -2 0\n2 3 0\n";
  const CnfDialect S = CnfDialect::Strict, L = CnfDialect::Lenient;
  const Case cases[] = {
      {"plain", kText, false, S, kLits, ""},
      {"gzip", gzip(kText), false, S, kLits, ""},
      {"bzip2", bzip2(kText), false, S, kLits, ""},
      {"xz", xz(kText), false, S, kLits, ""},
      {"lzma", xz(kText, true), false, S, kLits, ""},
      {"plain on stdin", kText, true, S, kLits, ""},
      {"gzip on stdin", gzip(kText), true, S, kLits, ""},
      {"gzip members split in a line", gzip(half1) + gzip(half2), false, S, kLits, ""},
      {"bzip2 streams back to back", bzip2(half1) + bzip2(half2), false, S, kLits, ""},
      {"xz streams back to back", xz(half1) + xz(half2), false, S, kLits, ""},
      {"truncated gzip", cut(gzip(kText), 10), false, S, {}, ": truncated gzip data"},
      {"truncated gzip on stdin", cut(gzip(kText), 10), true, S, {}, "<stdin>: truncated gzip data"},
      {"truncated bzip2", cut(bzip2(kText), 10), false, S, {}, ": truncated bzip2 data"},
      {"truncated xz", cut(xz(kText), 10), false, S, {}, ": truncated xz data"},
      {"corrupt gzip", flip_middle(gzip(kText)), false, S, {}, ": corrupt gzip data"},
      {"corrupt xz", flip_middle(xz(kText)), false, S, {}, ": corrupt xz data"},
      {"junk after gzip", gzip(kText) + "1 0\n", false, S, {}, "unexpected data after the end of the gzip stream"},
      {"more clauses, strict", more, false, S, {}, ":3: more clauses than the problem line announces"},
      {"more clauses, lenient", more, false, L, kLits, ": 2 clauses, more than the 1 the problem line announces"},
      {"more clauses, lenient, xz on stdin", xz(more), true, L, kLits, "<stdin>: 2 clauses, more than"},
      {"blanks before a comment, strict", "p cnf 3 2\n  c note\n1 -2 0\n2 3 0\n", false, S, {}, ":2: not an integer: c"},
      {"blanks before a comment, lenient", "p cnf 3 2\n  c note\n1 -2 0\n2 3 0\n", false, L, kLits, ""},
      {"plus sign, lenient", "p cnf 3 2\n+1 -2 0\n2 +3 0\n", false, L, kLits, ":2: literal written +1, which crandelvox reads"},
      {"level section, lenient", kText + "cvar_level\n1 2 1\n", false, L, kLits, ":5: a cvar_level section ends the clauses"},
      {"level section, strict", kText + "cvar_level\n1 2 1\n", false, S, {}, ":6: last clause has no terminating 0"},
      {"clause before the problem line", "1 0\np cnf 1 1\n", false, L, {}, ":1: clause before the problem line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CnfFormula f;
    std::string error, path;
    std::vector<std::string> warnings;
    const bool ok = read_bytes(c.bytes, c.fromStdin, c.dialect, &f, &error, &warnings, &path);
    const std::string name = c.fromStdin ? "<stdin>" : path;
    if (c.lits.empty()) {
      EXPECT_FALSE(ok);
      // rfind with position 0 tests for a prefix: the message must start with the input's name.
      EXPECT_EQ(error.rfind(name, 0), 0u) << error;
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(f.lits, c.lits);
    // The flat literals do not show where clauses end, so the count is checked too. It is fixed at
    // 2, which each successful row must therefore contain.
    EXPECT_EQ(clause_count(f), 2);
    if (*c.message) {
      // Exactly one warning is allowed, and stopping here on any other count keeps the index below
      // in range.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].rfind(name, 0), 0u) << warnings[0];
      EXPECT_NE(warnings[0].find(c.message), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << warnings[0];
    }
  }
}

TEST(CnfInput, NamesAFileItCannotOpen) {
  CnfFormula f;
  std::string error;
  EXPECT_FALSE(read_cnf_input("/nonexistent/f.cnf", CnfDialect::Strict, &f, &error));
  EXPECT_EQ(error, "/nonexistent/f.cnf: cannot open (No such file or directory)");
  // A directory can be opened for reading but not read, so this reaches the read error and not the
  // open error above.
  EXPECT_FALSE(read_cnf_input("/tmp", CnfDialect::Strict, &f, &error));
  EXPECT_EQ(error.rfind("/tmp: read error (", 0), 0u) << error;
}

TEST(CnfInput, HandsBackTheDecompressedText) {
  const std::string path = write_temp(gzip(kText));
  CnfFormula f;
  std::string error, text;
  ASSERT_TRUE(read_cnf_input(path, CnfDialect::Strict, &f, &error, nullptr, &text)) << error;
  std::remove(path.c_str());
  // The comment line of kText must come back too, which the parsed literals alone could not
  // supply.
  EXPECT_EQ(text, kText);
}

}  // namespace
