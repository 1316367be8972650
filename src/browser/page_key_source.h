// The keys of either view of the web page. Besides its keys, each passes where the script stands
// to the page, which shows the progress and the help beside a result around the program.
#pragma once

#include "browser/page_bridge.h"
#include "console/key_source.h"

namespace tarvelo {

class PageKeySource : public KeySource {
 public:
  void statementAsked(int number, int count) override { page::statementAsked(number, count); }
  void verdictShown(Verdict verdict) override { page::verdictShown(verdict); }
};

}  // namespace tarvelo
