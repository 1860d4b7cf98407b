#include "run_allocations.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define KEST_FUZZ_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEST_FUZZ_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef KEST_FUZZ_ALLOCATION_HOOKS

#include <cstddef>
#include <cstdint>
#include <new>

#include "invariants.hpp"

// From the sanitizers' allocator interface (sanitizer/allocator_interface.h, which g++ does not
// ship): hooks called after every allocation and before every deallocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace kest::fuzz {

namespace {

// Whether this thread's allocations are tracked. The hooks are plain functions with no context:
// this flag and the table they fill (g_blocks) are necessarily reachable from them.
thread_local bool t_tracking = false;

// The live blocks of the tracking thread, in a table of fixed size: the hooks run inside the
// allocator and must not allocate. Open addressing with linear probing; a freed block leaves a
// tombstone, and the table is rebuilt without them when they crowd it.
class BlockTable {
 public:
  void clear() {
    for (const void*& slot : slots_) slot = EMPTY;
    live_ = used_ = 0;
  }

  void insert(const void* block) {
    if (used_ + 1 > SLOTS / 4 * 3) rebuild();
    std::size_t i = home(block);
    while (slots_[i] != EMPTY && slots_[i] != TOMBSTONE) i = (i + 1) % SLOTS;
    if (slots_[i] == EMPTY) ++used_;
    slots_[i] = block;
    ++live_;
  }

  void erase(const void* block) {
    for (std::size_t i = home(block); slots_[i] != EMPTY; i = (i + 1) % SLOTS) {
      if (slots_[i] == block) {
        slots_[i] = TOMBSTONE;
        --live_;
        return;
      }
    }
  }

  // Calls f on every live block, then forgets them all.
  template <class F>
  void drain(F&& f) {
    for (const void*& slot : slots_) {
      if (slot != EMPTY && slot != TOMBSTONE) f(slot);
    }
    clear();
  }

 private:
  // A run of main10 on the capped inputs of the fuzz targets holds a few dozen blocks at a time;
  // this leaves room for far more.
  static constexpr std::size_t SLOTS = std::size_t{1} << 14;
  static inline const void* const EMPTY = nullptr;
  static inline const void* const TOMBSTONE = reinterpret_cast<const void*>(std::uintptr_t{1});

  static std::size_t home(const void* block) {
    // Blocks are 16-byte aligned; Fibonacci hashing spreads the rest.
    const auto bits = reinterpret_cast<std::uintptr_t>(block) >> 4;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 50) % SLOTS;
  }

  void rebuild() {
    if (live_ >= SLOTS / 2) {
      t_tracking = false;  // the report allocates
      broken_invariant("a run holds fewer heap blocks at a time than the tracker has room for");
    }
    for (std::size_t i = 0; i < SLOTS; ++i) spare_[i] = slots_[i];
    clear();
    for (const void* block : spare_) {
      if (block != EMPTY && block != TOMBSTONE) insert(block);
    }
  }

  const void* slots_[SLOTS] = {};
  const void* spare_[SLOTS] = {};
  std::size_t live_ = 0;
  std::size_t used_ = 0;  // slots not EMPTY: live blocks and tombstones
};

BlockTable g_blocks;

void on_allocation(const volatile void* block, std::size_t) {
  if (t_tracking) g_blocks.insert(const_cast<const void*>(block));
}

void on_deallocation(const volatile void* block) {
  if (t_tracking) g_blocks.erase(const_cast<const void*>(block));
}

}  // namespace

void install_allocation_hooks() {
  check(__sanitizer_install_malloc_and_free_hooks(on_allocation, on_deallocation) != 0,
        "the allocation hooks are installed");
}

RunAllocations::RunAllocations() {
  g_blocks.clear();
  t_tracking = true;
}

RunAllocations::~RunAllocations() {
  t_tracking = false;
  g_blocks.clear();
}

void RunAllocations::free_left_over() {
  t_tracking = false;
  g_blocks.drain([](const void* block) { ::operator delete(const_cast<void*>(block)); });
  t_tracking = true;
}

}  // namespace kest::fuzz

#else

namespace kest::fuzz {

void install_allocation_hooks() {}
RunAllocations::RunAllocations() = default;
RunAllocations::~RunAllocations() = default;
void RunAllocations::free_left_over() {}

}  // namespace kest::fuzz

#endif
