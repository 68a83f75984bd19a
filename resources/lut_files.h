#pragma once
// 3D LUTs as float arrays on the CPU: the identity cube, the ".cube" writer and the view LUT
// converter. RGBA cube arrays hold n^3 entries of four floats; entry index r + n g + n^2 b, so
// red runs fastest and blue slowest.

#include <cstddef>

inline constexpr int kViewLutSize = 64;
inline constexpr unsigned kViewLutEntries = 64u * 64u * 64u;            // 262,144
inline constexpr unsigned kViewLutPayloadBytes = kViewLutEntries * 12;  // 3,145,728 (RGB floats)

// A view LUT file: its payload in the scrambled container (table and filler after it).
inline constexpr unsigned long long kViewLutFileBytes = kViewLutPayloadBytes + 429ull;  // 3,146,157

// Smallest and largest lattice a ".cube" file may declare.
inline constexpr int kCubeMinSize = 2;
inline constexpr int kCubeMaxSize = 256;

// Fills `out` (room for 4 n^3 floats) with (r/(n-1), g/(n-1), b/(n-1), 1), each quotient in single
// precision. Returns n; an n below 2 writes nothing and returns 0.
int GetIdentity_3DLUT_RGBA(int n, float* out);

// Writes the cube as ".cube" text (alpha not written), in the C locale whatever the process
// locale, through a temporary file renamed into place.
//   0 written; 3 "Could not open file %s\n[%i]"; 4 "Could not close file %s\n[%i]" (a write,
//   flush, close or rename failure; nothing is left under `path`);
//   5 "Invalid LUT size %i\n" for n outside 2..256.
int Write3DLut(const char* path, const char* title, int n, float* rgba, char* err);

// Writes the cube as Write3DLut does, into a new temporary file beside `path` whose name it
// stores in `temporary` (see hv::files::create_temporary_beside); the caller puts it in place
// (commit_temporary or claim_with_temporary). The same codes; on failure no file is left.
int Write3DLutToTemporary(const char* path, const char* title, int n, const float* rgba, char* temporary,
                          std::size_t capacity, char* err);

// Turns a view LUT payload (64^3 RGB float triples) into the 64^3 RGBA array `out` (1,048,576
// floats), alpha 1. Returns 0, or 2 with "Lut is truncated!" when `length` is below 3,145,728 or
// negative; `out` is untouched then. Bytes after the first 3,145,728 are ignored.
int LoadBinaryTextureFromBytes(unsigned char* bytes, int length, float* out, char* err);

// Reads a view LUT file (a scrambled container) into the 64^3 RGBA array `out`, reading no more of
// it than the table needs: its first 3,145,728 payload bytes and its substitution table, whatever
// its length (bytes after the table's are ignored; bytes appended to a container move its table, so
// the check of the table catches them). A file that no writer makes is refused rather than
// rendered as it came:
//   0 read; -3 and -1 from UnscramblePayloadStart; 2 "Lut is truncated!" for a shorter payload;
//   7 "View LUT file %s has a damaged substitution table!" when the table is not a permutation;
//   8 "View LUT file %s holds values that are not finite numbers!" for a NaN or an infinity.
// `out` is untouched on failure.
int ReadViewLutFile(const char* path, float* out, char* err);
