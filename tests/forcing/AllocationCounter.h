// Counts the heap allocations of the test program between Start and Stop:
// the program's operator new is replaced by one that counts.
#pragma once

void StartCountingAllocations();
long StopCountingAllocations();  // the allocations since Start
