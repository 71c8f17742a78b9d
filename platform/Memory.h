#pragma once

namespace xq {

// Keeps freed heap memory in the process instead of handing it back to the
// system at once.  A packaging run opens one compressor per archive entry
// (about 270 KB each); with the allocator's defaults the heap top can be
// given back and taken again for every entry, which costs a page fault per
// page and made a 10000-chapter run five times slower.  Call once at start;
// it also backs the heap with large pages (below).
void KeepFreedMemoryForReuse();

// Loading a 10000-chapter book touches some 40 MB of fresh heap; taken a
// small page at a time, the page faults cost as much as the parse itself.
// Grows the heap by a reserve at once and asks the system for large pages
// there; every thread takes from that heap.
void BackTheHeapWithLargePages();

}  // namespace xq
