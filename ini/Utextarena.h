#pragma once

#include <cstddef>

// One block of memory that holds a file's text and what the store derives from
// it. The pages are mapped on demand, so room reserved beyond what a load
// writes costs address space only, never memory.
//
// Fresh pages are expensive: the kernel zeroes and maps each one on its first
// touch, which for a base of tens of megabytes costs more than reading the
// file. Two things keep that off the common path:
// - a block of tens of megabytes asks for transparent huge pages (one fault
//   per 2 MiB);
// - a released block is kept as a spare (the larger, when there is one
//   already) and handed to the next Acquire it is large enough for. The
//   program makes a fresh store over the same base for every phrase, so each
//   store finds the pages of the one before. The spare costs what the largest
//   load since the last ReleaseSpare touched.
class TTextArena {
public:
    TTextArena() = default;
    // An arena of at least bytes bytes; its content is unspecified. Throws
    // std::bad_alloc when the address space cannot be had.
    static TTextArena Acquire(std::size_t bytes);
    // Returns the block to the spare slot, or unmaps it when the spare is larger.
    ~TTextArena();
    TTextArena(TTextArena&& other) noexcept;
    TTextArena& operator=(TTextArena&& other) noexcept;
    TTextArena(const TTextArena&) = delete;
    TTextArena& operator=(const TTextArena&) = delete;

    char* Data() const { return FData; }
    std::size_t Capacity() const { return FCapacity; }
    // Makes the capacity at least bytes, keeping the first keep bytes.
    void Grow(std::size_t bytes, std::size_t keep);
    // Marks [from, to) as not to be touched until the arena is released, so
    // that the address sanitizer (which cannot see into mapped blocks) reports
    // any access there; does nothing in other builds.
    void Forbid(std::size_t from, std::size_t to) const;

    // Unmaps the spare block, if any.
    static void ReleaseSpare();

private:
    TTextArena(char* data, std::size_t capacity) : FData(data), FCapacity(capacity) {}
    void Reset() noexcept;

    char* FData = nullptr;
    std::size_t FCapacity = 0;
};
