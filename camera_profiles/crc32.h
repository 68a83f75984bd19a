#pragma once
// The pack checksum's CRC-32 (Boost's crc_32_type: reflected polynomial 0xEDB88320, all-ones
// start and final xor), and the CRC of two runs laid end to end found from each run's CRC and
// the second run's length, so that a run can be checksummed on its own and spliced in later.

#include <cstdint>

#include <boost/crc.hpp>

namespace camerapack {

// A CRC that goes on from a finished checksum: feeding it bytes gives the checksum of the
// earlier run followed by those bytes.
boost::crc_32_type crc32_continuing(std::uint32_t checksum);

// The checksum of run A followed by run B, from A's checksum, B's checksum and B's length.
std::uint32_t crc32_concat(std::uint32_t first, std::uint32_t second, std::uint64_t second_length);

}  // namespace camerapack
