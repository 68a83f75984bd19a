#pragma once
// The scrambled container of the view LUT files: the payload's bytes replaced through a
// substitution table that the file itself carries.
//
//   offset 0      P bytes    scrambled payload (each byte is the table index of the plain byte)
//   offset P      256 bytes  table: byte k is the plain value of scrambled byte k
//   offset P+256  173 bytes  filler, ignored
//
// Return codes as the other file functions (message into a caller buffer of 1024 bytes), but
// negative for this reader.

#include <cstddef>

inline constexpr unsigned kScrambledTrailerSize = 429;  // table (256) + filler (173)

// Reads and unscrambles the file. The payload is handed out in a new[] buffer of the whole file's
// size (the table and filler stay after the payload); *length is the payload length, 0 for a
// file of 429 bytes or fewer.
//   0; -3 "Could not open file %s\n[%i]"; -10 "Failed to allocate memory!" (or "File is too
//   large: %s\n"); -1 "Truncated read from file %s".
int UnscrambleDataFromFile(const char* path, unsigned char** out, unsigned* length, char* err);

// Reads no more of a container than its substitution table and the first `wanted` bytes of its
// payload (fewer when the payload is shorter), unscrambled into `out`, whatever the file's length.
// *payload is the file's payload length (0 for a file of 429 bytes or fewer), `table` receives its
// 256-byte table (zeros when there is none).
//   0; -3 "Could not open file %s\n[%i]"; -1 "Truncated read from file %s".
int UnscramblePayloadStart(const char* path, unsigned char* out, std::size_t wanted, unsigned long long* payload,
                           unsigned char* table, char* err);

// Writes a container of `data` with a fresh random permutation (temporary file, then rename).
// Return codes as WriteDataToFile.
int ScrambleDataToFile(const char* path, const unsigned char* data, std::size_t length, char* err);

// Whether the 256 bytes at `table` hold every byte value once, as every writer's table does.
bool ScrambleTableIsPermutation(const unsigned char* table);
