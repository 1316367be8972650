// Preloaded into the program by tests (LD_PRELOAD), this makes malloc fail as memory running out
// does: from its N-th call on (FAILING_MALLOC_FROM=N), or at the N-th call only
// (FAILING_MALLOC_AT=N). The program's memory comes through operator new, which takes it from
// malloc and throws std::bad_alloc when malloc gives none. Only the program's own calls are
// counted and failed (the C++ runtime is linked into it): the C library and the terminfo library
// take theirs as usual, so the count does not follow their versions, and their own handling of
// a shortage is not what is tested. Without either variable it changes nothing.
#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

struct Plan {
  unsigned long from = 0;  // 0: never
  unsigned long at = 0;    // 0: never
};

// getenv and strtoul take no memory, so reading the plan at the first call is safe.
unsigned long countIn(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtoul(text, nullptr, 10) : 0;
}

// Whether the code at `address` belongs to the program itself rather than to a library.
bool inTheProgram(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return false;
  const auto* header = static_cast<const ElfW(Ehdr)*>(info.dli_fbase);
  return static_cast<const char*>(info.dli_fbase) + header->e_phoff ==
         reinterpret_cast<const char*>(getauxval(AT_PHDR));
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
  static bool planRead = false;
  static Plan plan;
  static unsigned long calls = 0;
  if (!planRead) {
    planRead = true;
    plan = {countIn("FAILING_MALLOC_FROM"), countIn("FAILING_MALLOC_AT")};
  }
  if (plan.from == 0 && plan.at == 0) return __libc_malloc(size);
  if (!inTheProgram(__builtin_return_address(0))) return __libc_malloc(size);
  ++calls;
  if ((plan.from != 0 && calls >= plan.from) || calls == plan.at) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
