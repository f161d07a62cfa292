// Where HRU objects live: side by side in large blocks, in the order they are
// made, so that a pass over the HRUs of a large model reads memory at a
// constant stride that the processor can fetch ahead of it. A slot freed by
// a deleted HRU is handed out again first. Builds with AddressSanitizer take
// every HRU from the general heap instead, so that it sees each one.
#pragma once

#include <cstddef>

class CHRUPool {
 public:
  // slot_size: the bytes of one object; slots are kept 64-byte aligned.
  explicit CHRUPool(std::size_t slot_size);
  CHRUPool(const CHRUPool &) = delete;
  CHRUPool &operator=(const CHRUPool &) = delete;

  void *Take();
  void Give(void *slot) noexcept;

 private:
  static constexpr std::size_t ALIGNMENT = 64;  // bytes, a cache line
  static constexpr std::size_t SLOTS_PER_BLOCK = 4096;

  std::size_t _slot;
  unsigned char *_next = nullptr;  // the first slot never handed out, in the newest block
  unsigned char *_end = nullptr;
  void *_free = nullptr;  // slots given back, each holding the next one's address
};
