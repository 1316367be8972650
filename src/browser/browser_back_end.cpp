#include "browser/browser_back_end.h"

#include "browser/page_bridge.h"

namespace tarvelo {

void BrowserBackEnd::pause(std::chrono::milliseconds duration) {
  page::sleep(static_cast<int>(duration.count()));
}

}  // namespace tarvelo
