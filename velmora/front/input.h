// The bytes of the input file, decompressed on the fly when the file starts
// with the magic bytes of gzip, bzip2, xz or lzma. The reader pulls from it
// into its own line buffer, so there is one parser whatever the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum class InputFormat : uint8_t { Plain, Gzip, Bzip2, Xz, Lzma };

struct InputCodec; // the decompressor's state, defined with the decoders

struct InputStream {
    FILE *file;
    InputFormat format;
    // Bytes read from the file and not yet passed on: the compressed data,
    // or for a plain file the bytes looked at to recognise the format.
    uint8_t *raw;
    size_t rawBeg;
    size_t rawEnd;
    bool fileEof;
    bool streamEnd; // the compressed stream ended properly
    InputCodec *codec;
    char error[192]; // what went wrong; empty while all is well
};

// Looks at the first bytes of the file and sets up the matching decoder.
// False with in->error set when the file cannot be read at all.
bool OpenInputStream(InputStream *in, FILE *file);
// Up to cap bytes of the decompressed input. 0 at the end of the input and
// on failure; then in->error tells which.
size_t ReadInputStream(InputStream *in, char *dst, size_t cap);
// Releases the decoder; the file stays open (its owner closes it).
void CloseInputStream(InputStream *in);
// "plain", "gzip", ...: the format's name for messages.
const char *InputFormatName(InputFormat f);
