// The portable player is linked against the C library of Debian 11 (glibc 2.31) so that it runs
// there and on every newer system, while the C++ runtime linked into it (libstdc++ and libgcc's
// unwinder, static) is the compiler's own, built against a newer C library. That runtime asks the
// C library for three things glibc 2.31 does not have; they are supplied here, for this program
// alone (hidden: a library loaded later never sees them).
#define _GNU_SOURCE
#include <link.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/random.h>
#include <sys/types.h>

#define SAVER_HIDDEN __attribute__((visibility("hidden")))

// Newer C libraries say here whether the process has only one thread, and libstdc++ then skips
// atomic operations on reference counts. Never claimed: they are always atomic, as under glibc
// 2.31.
SAVER_HIDDEN char __libc_single_threaded = 0;

// std::random_device's source on newer C libraries.
SAVER_HIDDEN uint32_t arc4random(void) {
  uint32_t value = 0;
  size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = getrandom((char*)&value + got, sizeof value - got, 0);
    if (n > 0) got += (size_t)n;
  }
  return value;
}

// The unwinder (exceptions) asks the C library for the loaded object that holds a code address
// and for that object's unwinding table (glibc 2.35 and later). The same answer from the list of
// loaded objects, which older C libraries have: this is the layout glibc gives the answer on
// x86-64.
struct TDlFindObject {
  unsigned long long Flags;
  void* MapStart;
  void* MapEnd;
  struct link_map* LinkMap;
  void* EhFrame;
  unsigned long long Reserved[7];
};

struct TFindRequest {
  uintptr_t Address;
  struct TDlFindObject* Result;
  int Found;
};

static int FindObjectOf(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  struct TFindRequest* request = (struct TFindRequest*)data;
  uintptr_t start = UINTPTR_MAX, end = 0, ehFrame = 0;
  int holds = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
    const uintptr_t from = info->dlpi_addr + segment->p_vaddr;
    if (segment->p_type == PT_LOAD) {
      const uintptr_t to = from + segment->p_memsz;
      if (request->Address >= from && request->Address < to) holds = 1;
      if (from < start) start = from;
      if (to > end) end = to;
    } else if (segment->p_type == PT_GNU_EH_FRAME) {
      ehFrame = from;
    }
  }
  if (!holds) return 0;
  request->Result->Flags = 0;
  request->Result->MapStart = (void*)start;
  request->Result->MapEnd = (void*)end;
  request->Result->LinkMap = NULL;
  request->Result->EhFrame = (void*)ehFrame;
  request->Found = 1;
  return 1;
}

SAVER_HIDDEN int _dl_find_object(void* address, struct TDlFindObject* result) {
  struct TFindRequest request = {(uintptr_t)address, result, 0};
  dl_iterate_phdr(FindObjectOf, &request);
  return request.Found ? 0 : -1;
}
