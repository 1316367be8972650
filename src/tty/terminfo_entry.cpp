#include "tty/terminfo_entry.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>

namespace tarvelo {
namespace {

// The X/Open Curses functions used, as the library exports them. TERMINAL stays opaque.
struct TerminfoFunctions {
  int (*setupterm)(const char* term, int fd, int* error) = nullptr;
  int (*tigetflag)(const char* name) = nullptr;
  int (*tigetnum)(const char* name) = nullptr;
  char* (*tigetstr)(const char* name) = nullptr;
  void* (*set_curterm)(void* terminal) = nullptr;
  int (*del_curterm)(void* terminal) = nullptr;
};

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::optional<TerminfoFunctions> loadTerminfo(const char* library) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return std::nullopt;
  TerminfoFunctions functions;
  if (find(handle, "setupterm", functions.setupterm) &&
      find(handle, "tigetflag", functions.tigetflag) &&
      find(handle, "tigetnum", functions.tigetnum) &&
      find(handle, "tigetstr", functions.tigetstr) &&
      find(handle, "set_curterm", functions.set_curterm) &&
      find(handle, "del_curterm", functions.del_curterm))
    return functions;
  dlclose(handle);
  return std::nullopt;
}

constexpr int kDirectColours = 1 << 24;

// A string capability the entry has: tigetstr gives null for an absent one and (char*)-1 for a
// name the entry does not know.
bool hasString(const TerminfoFunctions& terminfo, const char* name) {
  const char* value = terminfo.tigetstr(name);
  return value != nullptr && reinterpret_cast<std::uintptr_t>(value) != ~std::uintptr_t{0};
}

}  // namespace

std::optional<TerminfoEntry> readTerminfoEntryWith(const char* library, const std::string& term) {
  if (term.empty()) return std::nullopt;
  const std::optional<TerminfoFunctions> terminfo = loadTerminfo(library);
  if (!terminfo) return std::nullopt;
  // With an error out-parameter setupterm neither prints nor exits when the entry is missing;
  // no file descriptor: it is not to look at the tty.
  int error = 0;
  if (terminfo->setupterm(term.c_str(), -1, &error) != 0) return std::nullopt;
  TerminfoEntry entry;
  entry.colours = std::max(terminfo->tigetnum("colors"), 0);
  // RGB is a flag in most entries, a number or a string in a few.
  entry.directColour = terminfo->tigetflag("RGB") > 0 || terminfo->tigetnum("RGB") > 0 ||
                       hasString(*terminfo, "RGB") || entry.colours >= kDirectColours;
  entry.backgroundColourErase = terminfo->tigetflag("bce") > 0;
  entry.cursorColour = hasString(*terminfo, "Cs") && hasString(*terminfo, "Cr");
  terminfo->del_curterm(terminfo->set_curterm(nullptr));
  return entry;
}

std::optional<TerminfoEntry> readTerminfoEntry(const std::string& term) {
#ifdef TARVELO_TERMINFO_LIBRARY
  return readTerminfoEntryWith(TARVELO_TERMINFO_LIBRARY, term);
#else
  (void)term;
  return std::nullopt;
#endif
}

}  // namespace tarvelo
