// The colour paths by name, for test messages.
#pragma once

#include "terminal_codec/colour_rendition.h"

namespace tarvelo {

inline const char* nameOf(ColourPath path) {
  switch (path) {
    case ColourPath::Sixteen: return "16 colours";
    case ColourPath::Palette256: return "256 colours";
    case ColourPath::TrueColour: return "true colour";
    case ColourPath::Monochrome: return "no colour";
  }
  return "?";
}

}  // namespace tarvelo
