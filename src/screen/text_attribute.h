// The attribute byte of a screen cell and the 16 colours of the CGA text palette it draws with.
#pragma once

#include <cstdint>

namespace tarvelo {

// The palette in the order of its colour numbers (not the terminal's order: 1 is blue, 4 red).
enum class CgaColor : std::uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

// The numbers setColor takes: a colour's own number, and 16 more for a blinking foreground.
constexpr int colorNumber(CgaColor color) { return static_cast<int>(color); }
constexpr int blinkingColorNumber(CgaColor color) { return colorNumber(color) + 16; }

// Bit 7 blink, bits 6..4 background 0..7, bits 3..0 foreground 0..15.
using TextAttribute = std::uint8_t;
inline constexpr TextAttribute kBlinkBit = 0x80;
inline constexpr TextAttribute kBackgroundBits = 0x70;
inline constexpr TextAttribute kForegroundBits = 0x0F;
inline constexpr int kBackgroundShift = 4;

// (128 if foreground >= 16) + 16 * (background & 7) + (foreground & 15).
constexpr TextAttribute attributeFor(int foreground, int background) {
  return static_cast<TextAttribute>((foreground >= 16 ? kBlinkBit : 0) |
                                    ((background << kBackgroundShift) & kBackgroundBits) |
                                    (foreground & kForegroundBits));
}

// The colours a screen starts in, and returns to at its close: light grey on black.
inline constexpr int kStartForeground = colorNumber(CgaColor::LightGrey);
inline constexpr int kStartBackground = colorNumber(CgaColor::Black);
inline constexpr TextAttribute kStartAttribute = attributeFor(kStartForeground, kStartBackground);

constexpr int foregroundOf(TextAttribute attribute) { return attribute & kForegroundBits; }
constexpr int backgroundOf(TextAttribute attribute) {
  return (attribute & kBackgroundBits) >> kBackgroundShift;
}
constexpr bool blinks(TextAttribute attribute) { return (attribute & kBlinkBit) != 0; }

}  // namespace tarvelo
