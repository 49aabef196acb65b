#include "Utextarena.h"

#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define KVIRLAN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVIRLAN_ASAN 1
#endif
#endif
#if defined(KVIRLAN_ASAN)
#include <sanitizer/asan_interface.h>
#endif
#include <new>
#include <sys/mman.h>
#include <utility>

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// Huge pages round what a load touches up to 2 MiB at the end of its text and
// of its key lines; worth it only where that is a small part of the whole. A
// text of 16 MiB is past the point where faulting its pages in one by one
// costs more than reading it.
constexpr std::size_t kHugeArena = 16 * 1024 * 1024;

// The spare block and the lock that guards it: stores may live on several
// threads, though the program uses one.
struct TSpare {
    std::mutex Lock;
    char* Data = nullptr;
    std::size_t Capacity = 0;
};

TSpare& Spare() {
    static TSpare spare;
    return spare;
}

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

void Unmap(char* data, std::size_t capacity) {
    if (data != nullptr) {
        ::munmap(data, capacity);
    }
}

// Lifts every Forbid on a block that changes hands.
void Allow([[maybe_unused]] char* data, [[maybe_unused]] std::size_t capacity) {
#if defined(KVIRLAN_ASAN)
    if (data != nullptr) {
        ASAN_UNPOISON_MEMORY_REGION(data, capacity);
    }
#endif
}

} // namespace

TTextArena TTextArena::Acquire(std::size_t bytes) {
    bytes = bytes == 0 ? 1 : bytes;
    TSpare& spare = Spare();
    {
        const std::lock_guard lock(spare.Lock);
        if (spare.Data != nullptr && spare.Capacity >= bytes) {
            TTextArena arena(std::exchange(spare.Data, nullptr), std::exchange(spare.Capacity, 0));
            return arena;
        }
    }
    const bool huge = bytes >= kHugeArena;
    const std::size_t capacity = RoundUp(bytes, huge ? kHugePage : kPage);
    void* data = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED) {
        throw std::bad_alloc();
    }
    if (huge) {
        // Only advice: without it the block works the same, just slower.
        ::madvise(data, capacity, MADV_HUGEPAGE);
    }
    return TTextArena(static_cast<char*>(data), capacity);
}

void TTextArena::ReleaseSpare() {
    TSpare& spare = Spare();
    const std::lock_guard lock(spare.Lock);
    Unmap(std::exchange(spare.Data, nullptr), std::exchange(spare.Capacity, 0));
}

void TTextArena::Reset() noexcept {
    if (FData == nullptr) {
        return;
    }
    TSpare& spare = Spare();
    Allow(FData, FCapacity);
    char* dropData = FData;
    std::size_t dropCapacity = FCapacity;
    {
        // The larger block stays: it serves every load that the smaller would.
        const std::lock_guard lock(spare.Lock);
        if (spare.Capacity <= dropCapacity) {
            std::swap(spare.Data, dropData);
            std::swap(spare.Capacity, dropCapacity);
        }
    }
    Unmap(dropData, dropCapacity);
    FData = nullptr;
    FCapacity = 0;
}

TTextArena::~TTextArena() {
    Reset();
}

TTextArena::TTextArena(TTextArena&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FCapacity(std::exchange(other.FCapacity, 0)) {
}

TTextArena& TTextArena::operator=(TTextArena&& other) noexcept {
    if (this != &other) {
        Reset();
        FData = std::exchange(other.FData, nullptr);
        FCapacity = std::exchange(other.FCapacity, 0);
    }
    return *this;
}

void TTextArena::Forbid([[maybe_unused]] std::size_t from, [[maybe_unused]] std::size_t to) const {
#if defined(KVIRLAN_ASAN)
    if (FData != nullptr && from < to && to <= FCapacity) {
        ASAN_POISON_MEMORY_REGION(FData + from, to - from);
    }
#endif
}

void TTextArena::Grow(std::size_t bytes, std::size_t keep) {
    if (bytes <= FCapacity) {
        return;
    }
    TTextArena bigger = Acquire(bytes);
    if (keep > 0) {
        std::memcpy(bigger.FData, FData, keep);
    }
    *this = std::move(bigger);
}
