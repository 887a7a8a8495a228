/*
 * Turns a path or standard input into DIMACS text and, through read_cnf_input, into a parsed
 * formula. read_input_text loads the whole input into memory, picks the packing from its first
 * bytes and hands them to gunzip, bunzip or unxz, or moves plain text straight through;
 * read_cnf_input then passes the result to parse_cnf. The decompressors append to the output and
 * put a bare reason in *error, and the caller adds the input's name in front once. After a failed
 * decompression the output may hold the part decoded so far.
 */
#include "cnf_input.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

enum class Packing { Plain, Gzip, Bzip2, Xz, Lzma };

const char* packing_name(Packing p) {
  switch (p) {
    case Packing::Gzip: return "gzip";
    case Packing::Bzip2: return "bzip2";
    case Packing::Xz: return "xz";
    case Packing::Lzma: return "lzma";
    case Packing::Plain: break;
  }
  return "plain";
}

// The bytes every stream of a format starts with. The old lzma format has
// no magic: its usual properties byte and small dictionary size never begin
// a DIMACS file.
Packing packing_of(std::string_view raw) {
  // substr stops at the input's end, so an input shorter than a magic, even an empty one, compares
  // unequal and ends up as Plain.
  auto starts = [&](std::string_view magic) { return raw.substr(0, magic.size()) == magic; };
  if (starts("\x1f\x8b")) return Packing::Gzip;
  if (starts("BZh") && raw.size() > 3 && raw[3] >= '1' && raw[3] <= '9') return Packing::Bzip2;
  // The explicit length keeps the zero byte, which would otherwise end the string. The literal is
  // split because the 7 would be read as part of the hex escape.
  if (starts(std::string_view("\xfd" "7zXZ\0", 6))) return Packing::Xz;
  if (starts(std::string_view("\x5d\0\0", 3))) return Packing::Lzma;
  return Packing::Plain;
}

std::string truncated(Packing p) {
  return std::string("truncated ") + packing_name(p) + " data: the input ends inside the compressed stream";
}

std::string corrupt(Packing p, const char* detail) {
  return std::string("corrupt ") + packing_name(p) + " data (" + detail + ")";
}

// After one gzip member or bzip2 stream ends: another of the same kind may
// follow (concatenated files, parallel compressors); anything else is an
// error, so that no clause is lost silently.
bool next_member(std::string_view rest, Packing p, bool* another, std::string* error) {
  *another = !rest.empty();
  // Tests the same magic that chose the packing, so a gzip member followed by a bzip2 stream, or
  // by zero padding, is refused.
  if (*another && packing_of(rest) != p) {
    *error = std::string("unexpected data after the end of the ") + packing_name(p) + " stream";
    return false;
  }
  return true;
}

// Decodes one member per pass of the outer loop with a fresh z_stream, then cuts the bytes it used
// off the front of raw. Members are appended to *out in order, and the function is done when raw
// is empty.
bool gunzip(std::string_view raw, std::string* out, std::string* error) {
  char buf[1 << 16];
  while (!raw.empty()) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) {  // 16: the gzip wrapper only
      *error = "not enough memory to decompress";
      return false;
    }
    int rc = Z_OK;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    // avail_in is narrower than size_t on 64-bit platforms, so large inputs go in by pieces. With
    // a 32-bit uInt, 5 GiB is fed as 4294967295 bytes and then 1073741825.
    z.avail_in = static_cast<uInt>(raw.size() > UINT_MAX ? UINT_MAX : raw.size());
    size_t fed = z.avail_in;
    while (rc == Z_OK) {
      if (z.avail_in == 0 && fed < raw.size()) {
        size_t more = raw.size() - fed > UINT_MAX ? UINT_MAX : raw.size() - fed;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + fed));
        z.avail_in = static_cast<uInt>(more);
        fed += more;
      }
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      rc = inflate(&z, Z_NO_FLUSH);
      out->append(buf, sizeof buf - z.avail_out);
      // Z_BUF_ERROR only means that no progress was possible. With all input handed over and used,
      // that is a truncated member; this test must come before the next line turns the code back
      // into Z_OK, or the loop would never end.
      if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed == raw.size()) break;
      if (rc == Z_BUF_ERROR) rc = Z_OK;  // output was full: go on
    }
    // fed counts bytes handed over, avail_in those left untouched. With 100 bytes fed and a member
    // of 60, avail_in is 40 and used is 60, which is where the next member starts.
    const size_t used = fed - z.avail_in;
    // Fetched before the stream is torn down; zlib's messages are static strings, so the pointer
    // stays valid for the error text.
    const char* msg = z.msg;
    inflateEnd(&z);
    if (rc == Z_MEM_ERROR) *error = "not enough memory to decompress";
    else if (rc == Z_BUF_ERROR) *error = truncated(Packing::Gzip);
    else if (rc != Z_STREAM_END) *error = corrupt(Packing::Gzip, msg ? msg : "invalid data");
    if (rc != Z_STREAM_END) return false;
    raw.remove_prefix(used);
    bool another = false;
    if (!next_member(raw, Packing::Gzip, &another, error)) return false;
  }
  return true;
}

// Same scheme as gunzip, but BZ2_bzDecompress answers BZ_OK even when it has run out of input, so
// truncation needs a test of its own inside the loop.
bool bunzip(std::string_view raw, std::string* out, std::string* error) {
  char buf[1 << 16];
  while (!raw.empty()) {
    bz_stream bz{};
    if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK) {
      *error = "not enough memory to decompress";
      return false;
    }
    bz.next_in = const_cast<char*>(raw.data());
    bz.avail_in = static_cast<unsigned>(raw.size() > UINT_MAX ? UINT_MAX : raw.size());
    size_t fed = bz.avail_in;
    int rc = BZ_OK;
    while (rc == BZ_OK) {
      if (bz.avail_in == 0 && fed < raw.size()) {
        size_t more = raw.size() - fed > UINT_MAX ? UINT_MAX : raw.size() - fed;
        bz.next_in = const_cast<char*>(raw.data() + fed);
        bz.avail_in = static_cast<unsigned>(more);
        fed += more;
      }
      bz.next_out = buf;
      bz.avail_out = sizeof buf;
      rc = BZ2_bzDecompress(&bz);
      out->append(buf, sizeof buf - bz.avail_out);
      // All input taken, nothing made and no end: the stream was cut short.
      if (rc == BZ_OK && bz.avail_in == 0 && fed == raw.size() && bz.avail_out == sizeof buf) {
        rc = BZ_UNEXPECTED_EOF;
      }
    }
    const size_t used = fed - bz.avail_in;
    BZ2_bzDecompressEnd(&bz);
    if (rc == BZ_MEM_ERROR) *error = "not enough memory to decompress";
    else if (rc == BZ_UNEXPECTED_EOF) *error = truncated(Packing::Bzip2);
    else if (rc == BZ_DATA_ERROR_MAGIC) *error = corrupt(Packing::Bzip2, "bad stream header");
    else if (rc != BZ_STREAM_END) *error = corrupt(Packing::Bzip2, "data integrity check failed");
    if (rc != BZ_STREAM_END) return false;
    raw.remove_prefix(used);
    bool another = false;
    if (!next_member(raw, Packing::Bzip2, &another, error)) return false;
  }
  return true;
}

// xz streams (concatenated ones and their padding included) and the old
// single-stream lzma format.
bool unxz(std::string_view raw, Packing p, std::string* out, std::string* error) {
  // UINT64_MAX sets no memory limit for either decoder. LZMA_CONCATENATED makes the xz decoder go
  // on to the following streams itself, so no member loop is needed here.
  lzma_stream s = LZMA_STREAM_INIT;
  lzma_ret rc = p == Packing::Xz ? lzma_stream_decoder(&s, UINT64_MAX, LZMA_CONCATENATED)
                                 : lzma_alone_decoder(&s, UINT64_MAX);
  if (rc != LZMA_OK) {
    *error = "not enough memory to decompress";
    return false;
  }
  uint8_t buf[1 << 16];
  s.next_in = reinterpret_cast<const uint8_t*>(raw.data());
  // avail_in holds a full 64-bit size, so the whole input is set once and never refilled.
  s.avail_in = raw.size();
  while (rc == LZMA_OK) {
    s.next_out = buf;
    s.avail_out = sizeof buf;
    // With LZMA_CONCATENATED the decoder reports the end only once it is told, by LZMA_FINISH,
    // that no more input will come.
    rc = lzma_code(&s, LZMA_FINISH);
    out->append(reinterpret_cast<const char*>(buf), sizeof buf - s.avail_out);
  }
  // The old lzma decoder stops at the end of its one stream and leaves later bytes unread. For xz
  // the end comes only when all input is used.
  const bool trailing = rc == LZMA_STREAM_END && s.avail_in > 0;
  lzma_end(&s);
  if (rc == LZMA_STREAM_END && !trailing) return true;
  if (trailing) *error = std::string("unexpected data after the end of the ") + packing_name(p) + " stream";
  else if (rc == LZMA_MEM_ERROR || rc == LZMA_MEMLIMIT_ERROR) *error = "not enough memory to decompress";
  else if (rc == LZMA_BUF_ERROR) *error = truncated(p);
  else if (rc == LZMA_FORMAT_ERROR) *error = corrupt(p, "bad stream header");
  else if (rc == LZMA_OPTIONS_ERROR) *error = corrupt(p, "unsupported compression options");
  else *error = corrupt(p, "data integrity check failed");
  return false;
}

}  // namespace

std::string input_shown_name(const std::string& path) { return path == "-" ? "<stdin>" : path; }

bool read_input_text(const std::string& path, std::string* text, std::string* error) {
  const std::string name = input_shown_name(path);
  const bool fromStdin = path == "-";
  FILE* in = fromStdin ? stdin : std::fopen(path.c_str(), "rb");
  if (!in) {
    *error = name + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  std::string raw;
  char buf[1 << 16];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) raw.append(buf, got);
  // Saved before fclose, which may change errno.
  const int readErrno = std::ferror(in) ? errno : 0;
  if (!fromStdin) std::fclose(in);
  if (readErrno != 0) {
    *error = name + ": read error (" + std::strerror(readErrno) + ")";
    return false;
  }
  const Packing p = packing_of(raw);
  text->clear();
  bool ok = true;
  switch (p) {
    case Packing::Plain: *text = std::move(raw); break;
    case Packing::Gzip: ok = gunzip(raw, text, error); break;
    case Packing::Bzip2: ok = bunzip(raw, text, error); break;
    case Packing::Xz:
    case Packing::Lzma: ok = unxz(raw, p, text, error); break;
  }
  // The one place where decompression errors get the input's name.
  if (!ok) *error = name + ": " + *error;
  return ok;
}

bool read_cnf_input(const std::string& path, CnfDialect dialect, CnfFormula* f, std::string* error,
                    std::vector<std::string>* warnings, std::string* text) {
  std::string own;
  // Decompresses straight into the caller's string when there is one, else into a local. The local
  // may go at return, since the formula keeps numbers and offsets, not views of the text.
  std::string* t = text ? text : &own;
  if (!read_input_text(path, t, error)) return false;
  const std::string name = input_shown_name(path);
  std::vector<std::string> found;
  // parse_cnf says "line N: what"; the name goes in front as "NAME:N: what".
  auto named = [&name](const std::string& what) {
    return what.rfind("line ", 0) == 0 ? name + ":" + what.substr(5) : name + ": " + what;
  };
  const bool ok = parse_cnf(*t, f, error, dialect, &found);
  if (!ok) *error = named(*error);
  // Warnings gathered before a parse error are passed on too.
  if (warnings)
    for (const std::string& w : found) warnings->push_back(named(w));
  return ok;
}
