#pragma once

namespace xq {

// Keeps freed heap memory in the process instead of handing it back to the
// system at once.  A packaging run opens one compressor per archive entry
// (about 270 KB each); with the allocator's defaults the heap top can be
// given back and taken again for every entry, which costs a page fault per
// page and made a 10000-chapter run five times slower.  Call once at start.
void KeepFreedMemoryForReuse();

}  // namespace xq
