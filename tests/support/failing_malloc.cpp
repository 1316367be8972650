// Preloaded into the program by tests (LD_PRELOAD), this makes malloc fail as memory running out
// does: from its N-th call on (FAILING_MALLOC_FROM=N), or at the N-th call only
// (FAILING_MALLOC_AT=N). The program's memory comes through operator new, which takes it from
// malloc and throws std::bad_alloc when malloc gives none. Without either variable it changes
// nothing.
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

}  // namespace

extern "C" void* malloc(std::size_t size) {
  static bool planRead = false;
  static Plan plan;
  static unsigned long calls = 0;
  if (!planRead) {
    planRead = true;
    plan = {countIn("FAILING_MALLOC_FROM"), countIn("FAILING_MALLOC_AT")};
  }
  ++calls;
  if ((plan.from != 0 && calls >= plan.from) || calls == plan.at) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
