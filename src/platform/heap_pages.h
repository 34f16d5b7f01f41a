// The heap of a conversion on large pages. A conversion fills a few
// megabytes of fresh heap, and every 4 KB page of it costs a page fault the
// first time it is touched; on a virtual machine each such fault costs as
// much as copying tens of kilobytes. Heap that grows in 2 MB pages takes one
// fault for each 2 MB instead.
#pragma once

namespace quillary {

// Arranges that the heap from here on grows into a region the kernel may
// back with 2 MB pages (transparent huge pages, where the system allows them
// when asked). The C library's heap then takes blocks of up to 4 MB from that
// region and keeps what is freed for reuse instead of handing it back to the
// system. Returns whether the region was set up; false where the heap is not
// the C library's own, as under the address sanitizer (the heap's settings
// are changed all the same, and do no harm there). For a process that
// converts and ends: call it once, before the conversion.
bool GrowHeapInLargePages();

} // namespace quillary
