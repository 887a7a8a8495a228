// Compressed test inputs, made by each format's own library.
#pragma once

#include <gtest/gtest.h>

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <string>

// One gzip member holding `data`.
inline std::string gzip(const std::string& data) {
  z_stream z{};
  // 15 is the largest window, 32 KiB; adding 16 makes zlib write a gzip header and trailer instead
  // of its own.
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound depends on the settings made above, and gives enough room for one Z_FINISH call to
  // end the stream.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One bzip2 stream holding `data`.
inline std::string bzip2(const std::string& data) {
  // bzip2 may need 1% plus 600 bytes beyond the input; the extra byte covers the division rounding
  // down.
  std::string out(data.size() + data.size() / 100 + 601, '\0');
  // Goes in as the capacity and comes back as the compressed length.
  unsigned len = static_cast<unsigned>(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char*>(data.data()),
                                     static_cast<unsigned>(data.size()), 1, 0, 0),
            BZ_OK);
  out.resize(len);
  return out;
}

// One xz stream holding `data`, or with `alone` the old lzma format.
inline std::string xz(const std::string& data, bool alone = false) {
  lzma_stream s = LZMA_STREAM_INIT;
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, 1);
  // Only the old format reads `opt`; the xz encoder takes preset 1 directly and adds a CRC64.
  EXPECT_EQ(alone ? lzma_alone_encoder(&s, &opt) : lzma_easy_encoder(&s, 1, LZMA_CHECK_CRC64), LZMA_OK);
  // The fixed 1024 bytes leave room for headers even when `data` is empty.
  std::string out(data.size() + data.size() / 2 + 1024, '\0');
  s.next_in = reinterpret_cast<const uint8_t*>(data.data());
  s.avail_in = data.size();
  s.next_out = reinterpret_cast<uint8_t*>(out.data());
  s.avail_out = out.size();
  EXPECT_EQ(lzma_code(&s, LZMA_FINISH), LZMA_STREAM_END);
  out.resize(s.total_out);
  lzma_end(&s);
  return out;
}

