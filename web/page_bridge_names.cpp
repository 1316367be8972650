// Writes bridge.js, the names of the numbers the program passes to the page (the kinds of line,
// the verdicts, the bits of an attribute byte), from the program's own values: the global
// PageBridge, loaded before the other page scripts. Run by the page build, so the page and the
// program cannot disagree on a number.
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "browser/page_bridge.h"

namespace {

using Names = std::initializer_list<std::pair<const char*, int>>;

void group(const char* name, Names names) {
  std::printf("  %s: Object.freeze({", name);
  const char* separator = " ";
  for (const auto& [key, value] : names) {
    std::printf("%s%s: %d", separator, key, value);
    separator = ", ";
  }
  std::printf(" }),\n");
}

}  // namespace

int main() {
  using tarvelo::LineKind;
  using tarvelo::Verdict;
  using tarvelo::page::codeOf;
  std::printf(
      "// Made by the page build from the program's own values (web/page_bridge_names.cpp).\n"
      "'use strict';\n"
      "// eslint-disable-next-line no-unused-vars\n"
      "const PageBridge = Object.freeze({\n");
  // offerLine(kind)
  group("lineKind", {{"text", codeOf(LineKind::Text)}, {"number", codeOf(LineKind::Number)}});
  // verdictShown(verdict)
  group("verdict", {{"notDepressed", codeOf(Verdict::NotDepressed)},
                    {"maySuffer", codeOf(Verdict::MaySuffer)},
                    {"seriousStatement", codeOf(Verdict::SeriousStatement)}});
  // markAttribute(attribute): its bits, and the attribute the text starts in (light grey on black)
  group("attribute", {{"blink", tarvelo::kBlinkBit},
                      {"background", tarvelo::kBackgroundBits},
                      {"foreground", tarvelo::kForegroundBits},
                      {"start", tarvelo::kStartAttribute}});
  std::printf("});\n");
  return 0;
}
