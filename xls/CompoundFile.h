#pragma once

// The compound file container (OLE2 structured storage) that holds an .xls
// workbook's "Workbook" stream beside any other streams of the document.

#include "xls/Buffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace xls::detail {

class OutputFile;

enum class EntryKind : std::uint8_t
{
    Storage = 1,
    Stream = 2,
    Root = 5,
};

// One directory entry of a compound file. Entry 0 is always the root.
struct Entry
{
    std::u16string name;
    EntryKind kind = EntryKind::Stream;
    std::array<std::uint8_t, 16> clsid{};
    std::uint32_t stateBits = 0;
    std::array<std::uint8_t, 8> created{};
    std::array<std::uint8_t, 8> modified{};
    // A stream's bytes, as a list of pieces so that a workbook assembled from
    // separately built parts is written without first being joined.
    std::vector<std::span<const std::uint8_t>> pieces;
    std::vector<std::size_t> children; // indexes into the entry list
};

// A compound file read into memory: entries whose stream pieces point into
// `storage`.
struct CompoundFile
{
    std::vector<Entry> entries;
    std::vector<std::vector<std::uint8_t>> storage;

    // The direct child of the root called `name` (ignoring case), or npos.
    std::size_t findInRoot(std::u16string_view name) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

// True when `bytes` start with the compound file signature.
bool hasCompoundSignature(std::span<const std::uint8_t> bytes);

// Parses a compound file. Every sector index, chain and size is checked
// against the file, so arbitrary bytes yield an Error, never a crash or hang.
CompoundFile readCompoundFile(std::span<const std::uint8_t> bytes);

// Writes `entries` (entry 0 being the root) as a version 3 compound file:
// streams under 4,096 bytes go to the mini stream, and DIFAT sectors are
// added when more than 109 FAT sectors are needed.
void writeCompoundFile(OutputFile& out, const std::vector<Entry>& entries);

// The same, but the bytes of entry `streamed` are not held in its pieces:
// `produce` writes them, and they go to the file as they come.
void writeCompoundFile(OutputFile& out, const std::vector<Entry>& entries, std::size_t streamed,
                       const std::function<void(Sink&)>& produce);

// Name order of sibling directory entries: shorter names first, then by the
// upper-case code units.
int compareEntryNames(std::u16string_view a, std::u16string_view b);

} // namespace xls::detail
