#include "browser/page_plain_text.h"

#include "browser/page_bridge.h"

namespace tarvelo {
namespace {
constexpr int kNoTimeout = -1;
}

void PagePlainText::write(std::string_view bytes) { page::writeToScreen(bytes); }

void PagePlainText::attributeChanged(TextAttribute attribute) { page::markAttribute(attribute); }

bool PagePlainText::keyWaiting() { return position_ < size_ || takeSentBytes(); }

Key PagePlainText::readKey() {
  for (;;) {
    while (position_ < size_) {
      if (auto key = keys_.keyFor(static_cast<unsigned char>(buffer_[position_++]))) return *key;
    }
    if (!takeSentBytes()) page::waitForKeyBytes(kNoTimeout);
  }
}

void PagePlainText::discardWaitingKeys() {
  page::discardKeyBytes();
  position_ = size_ = 0;
}

void PagePlainText::lineWanted(LineKind kind) { page::offerLine(kind); }

bool PagePlainText::takeSentBytes() {
  size_ = page::takeKeyBytes(buffer_, sizeof buffer_);
  position_ = 0;
  return size_ > 0;
}

}  // namespace tarvelo
