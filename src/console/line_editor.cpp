#include "console/line_editor.h"

namespace tarvelo {

std::string editLine(Console& console) {
  std::string line;
  for (;;) {
    const Key key = console.keyboard().readKey();
    if (key.kind == KeyKind::Character && key.code == 13) return line;
    if (key.kind == KeyKind::Character) {
      line.push_back(static_cast<char>(key.code));
      console.putChar(key.code);
    }
  }
}

}  // namespace tarvelo
