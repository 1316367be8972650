// The web page's program: one run on the browser back end. The page starts a fresh instance of
// the module for every run and drops it when the run has ended, so the next starts from clean
// state.
#include "browser/browser_back_end.h"
#include "browser/page_bridge.h"
#include "lifecycle/program.h"

int main() {
  tarvelo::BrowserBackEnd backEnd(tarvelo::page::plainTextWanted());
  const int status = tarvelo::runProgram(backEnd);
  tarvelo::page::reportRunEnd(status);
  return status;
}
