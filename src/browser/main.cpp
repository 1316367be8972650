// The web page's program: one run on the browser back end. The page starts a fresh instance of
// the module for every run, so the exit ends this run only and the next starts from clean state.
#include <cstdlib>

#include "browser/browser_back_end.h"
#include "browser/page_bridge.h"
#include "lifecycle/program.h"

int main() {
  // Outlives the run: the instance exits from inside it, without unwinding.
  static tarvelo::BrowserBackEnd backEnd(tarvelo::page::plainTextWanted());
  std::_Exit(tarvelo::runProgram(backEnd));
}
