// Where the formula comes from: compressed files (told by their first bytes),
// standard input, pipes, and input that breaks off or is corrupt. Each form
// must give exactly what the plain file gives, or an input error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "reader.h"
#include "store.h"
#include "run_crandelvox.h"
#include "literal_codes.h"

namespace {

// The report with its processor times masked: they vary from run to run.
std::string Masked(std::string report) {
    size_t at = report.find("time          = ");
    size_t end = report.find(").", at);
    if (at != std::string::npos && end != std::string::npos) report.erase(at, end + 2 - at);
    return report;
}

// Runs a shell command line; standard error goes to standard output.
CrandelvoxRun RunShell(const std::string &command) {
    CrandelvoxRun r{-1, "", ""};
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
        r.out.append(chunk, n);
    int st = pclose(p);
    if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    return r;
}

TEST(CrandelvoxInput, CompressedStdinAndPipesAnswerAsThePlainFile) {
    const std::string plain = CrandelvoxFixture("php_8_7_unsat.cnf");
    const std::string bin = CRANDELVOX_BIN;
    CrandelvoxRun expected = RunCrandelvox({plain, "s", "1"});
    ASSERT_EQ(expected.status, 20);
    const std::string want = Masked(expected.out);

    for (const char *suffix : {".gz", ".bz2", ".xz", ".lzma"}) {
        SCOPED_TRACE(suffix);
        CrandelvoxRun r = RunCrandelvox({plain + suffix, "s", "1"});
        EXPECT_EQ(r.status, 20);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Masked(r.out), want);
        // compressed through standard input, named "-"
        r = RunShell(bin + " - s 1 < " + plain + suffix);
        EXPECT_EQ(r.status, 20);
        EXPECT_EQ(Masked(r.out), want);
    }
    // A pipe has no size: it is read to its end whatever it is called.
    for (const char *name : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(name);
        CrandelvoxRun r = RunShell("cat " + plain + " | " + bin + " " + name + " s 1");
        EXPECT_EQ(r.status, 20);
        EXPECT_EQ(Masked(r.out), want);
    }
    // Messages name standard input as "<stdin>".
    CrandelvoxRun r =
        RunShell("cat " + CrandelvoxFixture("fmt_var_exceeds.cnf") + " | " + bin + " -");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "<stdin>:2: the literal 4 is above the variable count 3\ninput file format error\n");
    r = RunShell(bin + " - < /dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "DNF is empty\n<stdin>:1: the file is empty (0 bytes)\n");
}

// A compressed file that breaks off or is damaged is an input error that
// names the file; no part of the formula is solved.
TEST(CrandelvoxInput, TruncatedOrCorruptCompressedInput) {
    struct Case {
        const char *file;
        const char *message; // after "cannot read file NAME: "
    };
    const Case cases[] = {
        {"err_truncated.cnf.gz", "the gzip data is truncated"},
        {"err_truncated.cnf.xz", "the xz data is truncated"},
        {"err_truncated.cnf.lzma", "the lzma data is truncated"},
        {"err_corrupt.cnf.gz", "the gzip data is corrupt"},
        {"err_corrupt.cnf.bz2", "the bzip2 data is corrupt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = CrandelvoxFixture(c.file);
        CrandelvoxRun r = RunCrandelvox({path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("cannot read file " + path + ": " + c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
    }
    CrandelvoxRun r = RunShell("cat " + CrandelvoxFixture("err_truncated.cnf.gz") + " | " +
                               CRANDELVOX_BIN + " -");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "cannot read file <stdin>: the gzip data is truncated\n");
}

// Clause j of the pattern files is (j%300+1) -(301+(j*7)%300) (601+(j*13)%300),
// with a comment line after every thousandth clause and CRLF on every third:
// 3 MB of text, so tokens, comments and line ends cross the reader's window.
std::vector<int32_t> PatternClause(int j) {
    return {2 * (j % 300 + 1) - 2, 2 * (301 + (j * 7) % 300) - 1, 2 * (601 + (j * 13) % 300) - 2};
}

void ExpectPattern(const std::string &path) {
    SCOPED_TRACE(path);
    St_dnf dnf{};
    ASSERT_FALSE(raspok_dnf(path.c_str(), &dnf));
    EXPECT_EQ(dnf.nb_var, 900);
    ASSERT_EQ(dnf.nb_cl, 200000);
    for (int j = 0; j < dnf.nb_cl; ++j) {
        std::vector<int32_t> got(dnf.cl_begin[j], dnf.cl_begin[j + 1]);
        ASSERT_EQ(got, PatternClause(j)) << "clause " << j;
    }
    std::free(dnf.lits);
    std::free(dnf.cl_begin);
}

TEST(CrandelvoxInput, LongInputCrossesTheReadWindow) {
    const std::string plain =
        testing::TempDir() + "crandelvox_pattern_" + std::to_string(getpid()) + ".cnf";
    {
        std::ofstream f(plain, std::ios::binary);
        f << "c window-crossing pattern: clause j is (j%300+1) -(301+(j*7)%300) (601+(j*13)%300)\n"
          << "p cnf 900 200000\n";
        for (int j = 0; j < 200000; ++j) {
            if (j % 1000 == 999) f << "c comment " << j << "\n";
            f << j % 300 + 1 << " -" << 301 + (j * 7) % 300 << " " << 601 + (j * 13) % 300 << " 0"
              << (j % 3 == 0 ? "\r\n" : "\n");
        }
    }
    ExpectPattern(plain);
    std::remove(plain.c_str());
    for (const char *suffix : {".gz", ".bz2", ".xz", ".lzma"})
        ExpectPattern(CrandelvoxFixture(std::string("pattern.cnf") + suffix));
}

// A pipe gives no size, so the stores start small and must grow while
// keeping every code: more clauses and codes than their first capacities.
TEST(CrandelvoxInput, StoresGrowWhenTheSizeIsUnknown) {
    const std::string fifo = testing::TempDir() + "crandelvox_fifo_" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int kClauses = 300000;
    auto clause = [](int j) {
        return std::vector<int>{j % 500 + 1, -(501 + j % 499), 1001 + j % 497, -(1501 + j % 491)};
    };
    std::thread writer([&] {
        std::ofstream f(fifo, std::ios::binary);
        f << "p cnf 2000 " << kClauses << "\n";
        for (int j = 0; j < kClauses; ++j) {
            for (int lit : clause(j))
                f << lit << ' ';
            f << "0\n";
        }
    });
    St_dnf dnf{};
    bool failed = raspok_dnf(fifo.c_str(), &dnf);
    writer.join();
    std::remove(fifo.c_str());
    ASSERT_FALSE(failed);
    ASSERT_EQ(dnf.nb_cl, kClauses);
    for (int j = 0; j < kClauses; ++j) {
        std::vector<int32_t> expected;
        for (int lit : clause(j))
            expected.push_back(lit_code(lit));
        ASSERT_EQ(std::vector<int32_t>(dnf.cl_begin[j], dnf.cl_begin[j + 1]), expected)
            << "clause " << j;
    }
    std::free(dnf.lits);
    std::free(dnf.cl_begin);
}

} // namespace
