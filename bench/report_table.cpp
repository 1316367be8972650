#include "report_table.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::bench {
namespace {

std::optional<double> ratioOf(const Figure& f) {
  if (!f.reference || *f.reference == 0) return std::nullopt;
  return f.measured / *f.reference;
}

std::optional<bool> met(const Figure& f) {
  if (!f.note.empty()) return false;
  const auto ratio = ratioOf(f);
  switch (f.goal.kind) {
    case Goal::Kind::None: return std::nullopt;
    case Goal::Kind::AtMost: return f.measured <= f.goal.limit;
    case Goal::Kind::AtMostRatio: return ratio && *ratio <= f.goal.limit;
    case Goal::Kind::BelowRatio: return ratio && *ratio < f.goal.limit;
  }
  return std::nullopt;
}

std::string number(double value) {
  char text[32];
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, value < 10 ? "%.3f" : "%.1f", value);
  return text;
}

std::string goalText(const Figure& f) {
  switch (f.goal.kind) {
    case Goal::Kind::None: return "-";
    case Goal::Kind::AtMost: return "<= " + number(f.goal.limit) + " " + f.unit;
    case Goal::Kind::AtMostRatio: return "<= " + number(f.goal.limit) + "x";
    case Goal::Kind::BelowRatio: return "< " + number(f.goal.limit) + "x";
  }
  return "-";
}

}  // namespace

void ReportTable::set(Figure figure) {
  auto same = std::find_if(figures_.begin(), figures_.end(),
                           [&](const Figure& f) { return f.name == figure.name; });
  if (same != figures_.end())
    *same = std::move(figure);
  else
    figures_.push_back(std::move(figure));
}

bool ReportTable::allGoalsMet() const {
  return std::all_of(figures_.begin(), figures_.end(),
                     [](const Figure& f) { return met(f).value_or(true); });
}

void ReportTable::print(std::FILE* out) const {
  std::fprintf(out, "%-46s %14s  %-26s %8s  %-12s %s\n", "Figure", "Measured", "Against", "Ratio",
               "Goal", "");
  std::fprintf(out, "%s\n", std::string(118, '-').c_str());
  for (const Figure& f : figures_) {
    const std::string measured = f.note.empty() ? number(f.measured) + " " + f.unit : "n/a";
    const std::string against =
        f.reference ? number(*f.reference) + " " + f.referenceName : std::string("-");
    const auto ratio = ratioOf(f);
    const auto verdict = met(f);
    std::fprintf(out, "%-46s %14s  %-26s %8s  %-12s %s%s%s\n", f.name.c_str(), measured.c_str(),
                 against.c_str(), ratio ? number(*ratio).c_str() : "-", goalText(f).c_str(),
                 !verdict   ? ""
                 : *verdict ? "met"
                            : "MISSED",
                 f.note.empty() ? "" : "  ", f.note.c_str());
  }
}

ReportTable& reportTable() {
  static ReportTable table;
  return table;
}

}  // namespace tarvelo::bench
