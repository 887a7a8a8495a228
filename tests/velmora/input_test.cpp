// Compressed and piped input: gzip, bzip2, xz and lzma files and standard
// input read as the plain file does; damaged streams are input errors.
#include <gtest/gtest.h>

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "answer_check.h"
#include "formula_gen.h"
#include "input.h"
#include "process_run.h"
#include "reader.h"
#include "run_velmora.h"

namespace {

// Checks that compressed and piped input gives the same result as plain text, at two levels.
// Compress builds a stream in memory and WriteTemp puts it in a file; ReadThroughReader then calls
// the reader directly and copies out its clause list, while the later tests run the whole program
// and compare verdict, exit status or error line. The plain file's result is the baseline, so it
// is obtained and checked first. The order of this array matters as well, because one test picks
// the gzip file by its position.
const InputFormat kCompressed[] = {InputFormat::Gzip, InputFormat::Bzip2, InputFormat::Xz,
                                   InputFormat::Lzma};

// Encodes everything in one lzma_code call with LZMA_FINISH, so the output buffer must hold the
// whole result from the start: half as much again as the input, plus 1024 bytes for headers and
// tiny inputs. LZMA_STREAM_END confirms that it did fit. With alone set the result is the older
// .lzma container, otherwise an .xz stream with a CRC64 check.
std::string Lzma(const std::string &data, bool alone) {
    lzma_stream s = LZMA_STREAM_INIT;
    lzma_options_lzma opt;
    // Only the alone encoder reads these options; the easy encoder takes the same preset 1 as a
    // number.
    lzma_lzma_preset(&opt, 1);
    lzma_ret ret =
        alone ? lzma_alone_encoder(&s, &opt) : lzma_easy_encoder(&s, 1, LZMA_CHECK_CRC64);
    EXPECT_EQ(ret, LZMA_OK);
    std::string out(data.size() + data.size() / 2 + 1024, '\0');
    s.next_in = reinterpret_cast<const uint8_t *>(data.data());
    s.avail_in = data.size();
    s.next_out = reinterpret_cast<uint8_t *>(out.data());
    s.avail_out = out.size();
    EXPECT_EQ(lzma_code(&s, LZMA_FINISH), LZMA_STREAM_END);
    out.resize(s.total_out);
    lzma_end(&s);
    return out;
}

// The data as one stream of the format, made by the format's own library.
std::string Compress(InputFormat f, const std::string &data) {
    std::string out;
    switch (f) {
    case InputFormat::Gzip: {
        z_stream z{};
        // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its
        // own zlib wrapper.
        EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // Asked after deflateInit2 because the bound depends on the stream's settings; it lets a
        // single deflate call with Z_FINISH complete.
        out.resize(deflateBound(&z, data.size()));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        deflateEnd(&z);
        break;
    }
    case InputFormat::Bzip2: {
        // bzip2 can grow its input by up to 1% plus 600 bytes. The extra byte covers the truncated
        // division: 250 bytes may need 602.5, and this gives 603 more than nothing but the data.
        out.resize(data.size() + data.size() / 100 + 601);
        unsigned len = unsigned(out.size());
        // On entry len holds the buffer's capacity, on return the compressed size, which the
        // resize below relies on.
        EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char *>(data.data()),
                                           unsigned(data.size()), 1, 0, 0),
                  BZ_OK);
        out.resize(len);
        break;
    }
    case InputFormat::Xz:
        out = Lzma(data, false);
        break;
    case InputFormat::Lzma:
        out = Lzma(data, true);
        break;
    case InputFormat::Plain:
        out = data;
        break;
    }
    return out;
}

// Returns the path of a new file that the caller must remove. mkstemp overwrites the X's in place,
// so path has to be a writable array, and fclose also closes the descriptor.
std::string WriteTemp(const std::string &data) {
    char path[] = "/tmp/velmora_input_XXXXXX";
    int fd = mkstemp(path);
    FILE *f = fdopen(fd, "wb");
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    return path;
}

// A copy of what the reader produced, which outlives the ClsList it came from.
struct Read {
    bool ok;
    std::vector<int32_t> lits;
    int32_t varsNum;
    uint32_t clsNum;
    size_t poolSize;
    std::string message;
};

Read ReadThroughReader(const std::string &bytes) {
    std::string path = WriteTemp(bytes);
    FILE *f = fopen(path.c_str(), "rb");
    FILE *messages = tmpfile();
    ClsList list;
    Read r{};
    r.ok = ReadFromFileNoTcl(f, "f", &list, messages);
    fclose(f);
    remove(path.c_str());
    // The literals are copied here because FreeClsList below ends the list's life.
    r.lits.assign(list.lits, list.lits + list.litsLen);
    r.varsNum = list.varsNum;
    r.clsNum = list.clsNum;
    r.poolSize = list.poolSize;
    FreeClsList(&list);
    // The reader wrote to this stream, so it must be repositioned before it can be read back from
    // the start.
    rewind(messages);
    char buf[512];
    while (fgets(buf, sizeof buf, messages))
        r.message += buf;
    fclose(messages);
    return r;
}

// The literals are compared inside EXPECT_TRUE so that a mismatch does not print hundreds of
// thousands of numbers.
void ExpectSameList(const Read &a, const Read &b, const std::string &label) {
    ASSERT_TRUE(b.ok) << label << ": " << b.message;
    EXPECT_EQ(a.varsNum, b.varsNum) << label;
    EXPECT_EQ(a.clsNum, b.clsNum) << label;
    EXPECT_EQ(a.poolSize, b.poolSize) << label;
    EXPECT_TRUE(a.lits == b.lits) << label;
}

// A formula of a few MB, so that lines cross every buffer boundary of the
// decoders and of the reader, with long lines and comments among the clauses.
std::string BigFormula() {
    const int clauses = 80000;
    std::string t =
        "c a formula larger than the read buffers\np cnf 50000 " + std::to_string(clauses) + "\n";
    // A fixed seed gives the same formula on each run. It must not be zero, since xorshift would
    // then yield only zeros.
    uint64_t x = 88172645463325252ull;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (int i = 0; i < clauses; i++) {
        // Clauses 0, 1000, up to 79000 get 3000 literals, so 80 long lines are spread among the
        // short ones.
        int len = i % 1000 == 0 ? 3000 : 3;
        for (int k = 0; k < len; k++) {
            // The range is 1 to 50000; a 0 here would end the clause early.
            int v = int(next() % 50000) + 1;
            t += std::to_string(next() % 2 ? v : -v) + " ";
        }
        t += "0\n";
        if (i % 5000 == 0) t += "c comment\n";
    }
    return t;
}

TEST(VelmoraInput, CompressedStreamsReadLikeThePlainFile) {
    const std::string text = BigFormula();
    const Read plain = ReadThroughReader(text);
    ASSERT_TRUE(plain.ok) << plain.message;
    for (InputFormat f : kCompressed) {
        const std::string name = InputFormatName(f);
        const std::string one = Compress(f, text);
        ExpectSameList(plain, ReadThroughReader(one), name);
        // Two streams back to back, split inside a line: concatenated gzip
        // members, parallel bzip2 output, xz streams (with zero padding).
        const size_t cut = text.size() / 3 + 1;
        std::string two = Compress(f, text.substr(0, cut));
        // Padding between xz streams must be a multiple of four bytes, hence eight.
        if (f == InputFormat::Xz) two += std::string(8, '\0');
        two += Compress(f, text.substr(cut));
        if (f != InputFormat::Lzma) { // a second lzma stream is not part of the format
            ExpectSameList(plain, ReadThroughReader(two), name + " x2");
        }
    }
}

// The verdict and model through the whole program match those of the plain
// file, for each format and for standard input.
TEST(VelmoraInput, CompressedAndPipedFilesGetTheAnswersOfThePlainFile) {
    const std::string bin = VELMORA_BIN;
    for (uint64_t seed = 0; seed < 6; seed++) {
        GeneratedCnf g = generate_cnf(seed, false);
        std::string plainPath = WriteTemp(g.text);
        RunOutcome plain = run_program({bin, plainPath}, 60);
        CheckResult pc = check_answer(g.formula, OutputFormat::Velmora, plain.out, plain.exitStatus,
                                      Verdict::Unknown);
        ASSERT_TRUE(pc.consistent) << pc.problem;
        std::vector<std::pair<std::string, std::vector<std::string>>> runs;
        std::vector<std::string> temps = {plainPath};
        // The plain file is temps[0] and gzip comes first in kCompressed, so temps[1] below is the
        // gzip file.
        for (InputFormat f : kCompressed) {
            temps.push_back(WriteTemp(Compress(f, g.text)));
            runs.push_back({InputFormatName(f), {bin, temps.back()}});
        }
        runs.push_back({"stdin", {"sh", "-c", ShellQuote(bin) + " - < " + ShellQuote(plainPath)}});
        runs.push_back(
            {"gzip stdin",
             {"sh", "-c", "cat " + ShellQuote(temps[1]) + " | " + ShellQuote(bin) + " -"}});
        for (const auto &[label, argv] : runs) {
            RunOutcome r = run_program(argv, 60);
            // The plain run's verdict is now the expected one.
            CheckResult c =
                check_answer(g.formula, OutputFormat::Velmora, r.out, r.exitStatus, pc.verdict);
            EXPECT_TRUE(c.consistent) << label << " seed " << seed << ": " << c.problem;
            EXPECT_EQ(c.verdict, pc.verdict) << label << " seed " << seed;
            EXPECT_EQ(r.exitStatus, plain.exitStatus) << label << " seed " << seed;
            if (label.find("stdin") != std::string::npos) {
                EXPECT_EQ(r.out.rfind("c Input File : <stdin>\n", 0), 0u) << r.out;
            }
        }
        for (const std::string &t : temps)
            remove(t.c_str());
    }
}

// apply is a plain function pointer, so the lambdas cannot capture anything. message is a printf
// format whose %s takes the format's name.
struct Damage {
    const char *what;
    std::string (*apply)(const std::string &compressed);
    const char *message; // after "c <file>: "; "" when only the error status is certain
};

// Damaged compressed input is an input error that names the file and the
// fault; nothing is solved.
TEST(VelmoraInput, DamagedStreamsAreInputErrors) {
    std::string text = BigFormula();
    // Keeps the text up to the first line end at or after offset 200000, so the last line stays
    // whole.
    text.resize(text.find('\n', 200000) + 1);
    const Damage damages[] = {
        {"cut in half", [](const std::string &z) { return z.substr(0, z.size() / 2); },
         "truncated %s data: the file ends inside the compressed stream"},
        {"last byte missing", [](const std::string &z) { return z.substr(0, z.size() - 1); },
         "truncated %s data: the file ends inside the compressed stream"},
        {"trailing garbage", [](const std::string &z) { return z + "trailing garbage"; },
         "unexpected data after the end of the %s stream"},
        // A bit flipped in the data: the checksums catch it (lzma files carry
        // none, so there only the error status is certain).
        {"flipped bit",
         [](const std::string &z) {
             std::string d = z;
             d[d.size() / 2] ^= 0x10;
             return d;
         },
         "corrupt %s data ("},
    };
    for (InputFormat f : kCompressed) {
        const std::string z = Compress(f, text);
        for (const Damage &d : damages) {
            std::string label = std::string(InputFormatName(f)) + ", " + d.what;
            std::string path = WriteTemp(d.apply(z));
            VelmoraRun r = RunVelmora({path});
            remove(path.c_str());
            EXPECT_EQ(r.status, 25) << label;
            std::vector<std::string> lines = SplitLines(r.out);
            // Must stop the test on failure, because lines[8], the last line, is read next.
            ASSERT_EQ(lines.size(), 9u) << label << "\n" << r.out;
            char expected[256];
            snprintf(expected, sizeof expected, d.message, InputFormatName(f));
            const std::string prefix = "c " + path + ": ";
            EXPECT_EQ(lines[8].rfind(prefix, 0), 0u) << label << ": " << lines[8];
            // The std::string makes this compare text rather than pointers.
            if (f != InputFormat::Lzma || std::string(d.what) != "flipped bit") {
                EXPECT_EQ(lines[8].rfind(prefix + expected, 0), 0u) << label << ": " << lines[8];
            }
        }
    }
    // Through standard input the file is named <stdin>.
    std::string path = WriteTemp(Compress(InputFormat::Gzip, text).substr(0, 100));
    // An exec with only a redirection changes the shell's own standard input, which the program
    // then inherits.
    VelmoraRun r = RunVelmora({"-"}, "exec < " + ShellQuote(path) + "; ");
    remove(path.c_str());
    EXPECT_EQ(r.status, 25);
    EXPECT_NE(r.out.find("c <stdin>: truncated gzip data: the file ends inside the compressed "
                         "stream\n"),
              std::string::npos)
        << r.out;
}

} // namespace
