#pragma once

// Monitor names from the EDID base block a DRM connector exposes.

#include <cstddef>
#include <string>

constexpr std::size_t kEdidBlockSize = 128;

// "<manufacturer> <name or product code>[ <diagonal>″]" from a 128-byte base
// block, or the empty text when the checksum or the header is wrong.
std::string parseEdid(const unsigned char* block);

// The name from outputPath + "/edid", or "Monitor" when there is no readable,
// valid block.
std::string monitorNameFromEdid(const std::string& outputPath);
