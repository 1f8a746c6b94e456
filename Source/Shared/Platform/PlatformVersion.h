#pragma once

// The version numbers built into the programs (what a bundle's version would say).

#include <cstdint>

namespace Platform {

const int kVersionMajor = 7;
const int kVersionMinor = 1;
const int kVersionRevision = 0;
const int kVersionBuild = 54;

// Packed as major in bits 24-31, minor 20-23, revision 16-19, build 0-7.
const uint32_t kPackedVersion = (static_cast<uint32_t>(kVersionMajor) << 24) |
                                (static_cast<uint32_t>(kVersionMinor) << 20) |
                                (static_cast<uint32_t>(kVersionRevision) << 16) | static_cast<uint32_t>(kVersionBuild);

} // namespace Platform
