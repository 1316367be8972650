/*
 * Judges the terminal by environment variables, the C library's locale data and the window size
 * the kernel holds, without writing anything to the terminal. The functions share no state and
 * look afresh at each call. An empty variable counts as unset throughout.
 */
#include "tty/terminal_capabilities.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tarvelo {
namespace {

const char* nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string lowered(std::string text) {
  // Taken as unsigned char because tolower is undefined for negative values, which a plain char
  // above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string characterLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (const char* value = nonEmptyVariable(variable)) return value;
  }
  return "C";
}

bool localeUsesUtf8(const std::string& localeName) {
  if (locale_t locale = newlocale(LC_CTYPE_MASK, localeName.c_str(), locale_t{})) {
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
  }
  std::string codeset = lowered(localeName);
  // Keeps the part from the dot on, then drops a modifier: "xx_yy.utf-8@euro" becomes ".utf-8".
  // Without a dot the result is empty and the answer false.
  codeset = codeset.substr(std::min(codeset.find('.'), codeset.size()));
  codeset = codeset.substr(0, codeset.find('@'));
  return codeset == ".utf-8" || codeset == ".utf8";
}

ColourPath terminalColourPath() {
  if (nonEmptyVariable("NO_COLOR") != nullptr) return ColourPath::Monochrome;
  if (const char* value = nonEmptyVariable("COLORTERM")) {
    const std::string name = lowered(value);
    if (name == "truecolor" || name == "24bit") return ColourPath::TrueColour;
  }
  const char* termValue = nonEmptyVariable("TERM");
  const std::string_view term = termValue != nullptr ? termValue : "";
  // These names lack the -256color suffix. They must match whole, so a longer variant is left to
  // the suffix test below.
  for (const std::string_view name : {"xterm-kitty", "alacritty", "foot", "foot-extra", "wezterm"})
    if (term == name) return ColourPath::Palette256;
  return term.ends_with("-256color") ? ColourPath::Palette256 : ColourPath::Sixteen;
}

bool terminalErasesInBackground() {
  const char* term = nonEmptyVariable("TERM");
  // The prefix also covers names such as "screen-256color", which still gets the palette above.
  // With TERM unset, background erasing is assumed.
  return term == nullptr || std::strncmp(term, "screen", 6) != 0;
}

bool terminalTakesCursorColour() {
  const char* term = nonEmptyVariable("TERM");
  return term == nullptr || std::strncmp(term, "linux", 5) != 0;
}

std::optional<TerminalSize> terminalSize(int fd) {
  winsize size{};
  // The call can succeed with zeros when no size was ever set, so a zero counts as no answer and
  // callers can use their own fallback.
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col};
}

}  // namespace tarvelo
