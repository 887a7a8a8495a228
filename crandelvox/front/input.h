// The bytes of the input file, whatever it is: a plain file, a pipe, standard
// input ("-"), or a gzip, bzip2, xz or lzma stream recognised by its first
// bytes. The reader pulls the uncompressed bytes in chunks.
#pragma once

#include <cstddef>
#include <cstdint>

struct InputStream;

// Opens the named file ("-" is standard input). Returns null when it cannot
// be opened or is a directory.
InputStream *input_open(const char *file_name);
// Fills dst with up to cap uncompressed bytes. Returns the count, 0 at the
// end of the data, -1 when the data cannot be read (input_error says why;
// a truncated or corrupt compressed stream is such an error).
int64_t input_read(InputStream *in, unsigned char *dst, size_t cap);
// Why the last input_read failed, as a message for the user.
const char *input_error(const InputStream *in);
// Size of a plain regular file in bytes, -1 for anything else.
int64_t input_size_hint(const InputStream *in);
// The file name as the user typed it, "<stdin>" for standard input.
const char *input_shown_name(const char *file_name);
// Closes the stream and frees it; a null stream is ignored.
void input_close(InputStream *in);
