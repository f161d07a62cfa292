/*
 * Hands out fixed-size slots, first from the list of returned ones, then from the newest block,
 * and takes a new block only when both are used up.
 */
#include "model/HRUPool.h"

#include <new>

// Rounds up to a multiple of 64: 100 bytes become 128.
CHRUPool::CHRUPool(std::size_t slot_size)
    : _slot((slot_size + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT) {}

void *CHRUPool::Take() {
#if defined(__SANITIZE_ADDRESS__)
  return ::operator new(_slot);
#else
  if (_free != nullptr) {
    void *slot = _free;
    // Read the link before the caller overwrites the slot with its object.
    _free = *static_cast<void **>(slot);
    return slot;
  }
  if (_next == _end) {  // blocks live as long as the program: HRUs may outlive the statics
    _next = static_cast<unsigned char *>(::operator new(_slot * SLOTS_PER_BLOCK, std::align_val_t(ALIGNMENT)));
    _end = _next + _slot * SLOTS_PER_BLOCK;
  }
  void *slot = _next;
  _next += _slot;
  return slot;
#endif
}

void CHRUPool::Give(void *slot) noexcept {
#if defined(__SANITIZE_ADDRESS__)
  ::operator delete(slot);
#else
  *static_cast<void **>(slot) = _free;
  _free = slot;
#endif
}
