#pragma once
// The pack checksum's CRC-32 (Boost's crc_32_type: reflected polynomial 0xEDB88320, all-ones
// start and final xor), and the CRC of two runs laid end to end found from each run's CRC and
// the second run's length, so that a run can be checksummed on its own and spliced in later.
//
// Boost's CRC takes a byte at a time (about 0.4 GB/s); the LUTs, nearly all of a pack's bytes,
// go through crc32_extend instead, sixteen bytes a step through sixteen tables (about ten times
// faster), with the same result.

#include <cstddef>
#include <cstdint>

#include <boost/crc.hpp>

namespace camerapack {

// A CRC that goes on from a finished checksum: feeding it bytes gives the checksum of the
// earlier run followed by those bytes.
boost::crc_32_type crc32_continuing(std::uint32_t checksum);

// The checksum of the run whose checksum is `checksum` (0 for the empty run) followed by
// `length` more bytes: what boost::crc_32_type gives over the whole.
std::uint32_t crc32_extend(std::uint32_t checksum, const void* bytes, std::size_t length);

// The checksum of run A followed by run B, from A's checksum, B's checksum and B's length.
std::uint32_t crc32_concat(std::uint32_t first, std::uint32_t second, std::uint64_t second_length);

}  // namespace camerapack
